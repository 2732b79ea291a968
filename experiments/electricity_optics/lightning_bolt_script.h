// One lightning bolt drawn as a line of points. In standard mode a fresh jagged bolt from the start
// to the end point every Duration seconds (midpoint displacement, 2^Generations segments); in path
// mode a bolt along the path points, revealed from the first up to travelProgress of the path and
// re-jittered every frame, so it flickers in place. The line's texture is an atlas of Rows x Columns
// cells; each redraw picks a cell by AnimationMode.
//
// Rules it keeps:
// - Generations is taken within 0..8 when a bolt is made, so a bolt always has a line (2 .. 257
//   points); Rows and Columns within 1..64.
// - travelProgress is read every frame in path mode only, clamped to 0..1 there; 0 shows the first
//   path point only, 1 the whole path, every piece between path points counting the same.
// - The segment work list and the point list keep their capacity: a redraw allocates nothing once
//   the first bolt of its size was made.
// - The atlas offset of None goes to the line's own copy of its material; the other modes write the
//   shared lightingMaterial, which every bolt using it sees.
// - Without its line or lightingMaterial the bolt says so once and switches itself off.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/serial/type_registry.h"

namespace lab::electricity_optics {

enum class LightningBoltAnimationMode : int { None = 0, Random = 1, Loop = 2, PingPong = 3 };

void Describe(engine::EnumValues<LightningBoltAnimationMode>& e);

class LightningBoltScript : public engine::Component {
  public:
    static constexpr int kMaxGenerations = 8;

    engine::Ref<engine::GameObject> StartObject;
    engine::Vector3 StartPosition;
    engine::Ref<engine::GameObject> EndObject;
    engine::Vector3 EndPosition;
    std::shared_ptr<engine::Material> lightingMaterial;
    std::vector<engine::Ref<engine::Transform>> PathPoints;
    int Generations = 6;
    float Duration = 0.05f;
    float timer = 0.0f;
    float ChaosFactor = 0.15f;
    bool ManualMode = false;
    int Rows = 1;
    int Columns = 1;
    LightningBoltAnimationMode AnimationMode = LightningBoltAnimationMode::PingPong;
    engine::RandomGenerator RandomGenerator;
    engine::Ref<engine::LineRenderer> boltLine;
    std::vector<std::pair<engine::Vector3, engine::Vector3>> segments;
    int startIndex = 0;
    engine::Vector2 size{1.0f, 1.0f};
    std::vector<engine::Vector2> offsets;
    int animationOffsetIndex = 0;
    int animationPingPongDirection = 1;
    bool orthographic = false;
    float travelProgress = 1.0f;

    LightningBoltScript();

    void Start() override;
    void Update() override;

    // Draws a new standard-mode bolt now; the only way to draw one in ManualMode.
    void Trigger();
    // Rebuilds the atlas cells and the material's texture scale.
    void UpdateFromMaterialChange();
    // totalGenerations is not used; a generation outside 0..8 adds nothing.
    void GenerateLightningBolt(engine::Vector3 start, engine::Vector3 end, int generation,
                               int totalGenerations, float offsetAmount);
    engine::Vector3 RandomVector(engine::Vector3 start, engine::Vector3 end, float offsetAmount);
    static engine::Vector3 GetPerpendicularVector(engine::Vector3 directionNormalized);
    void UpdateBoltLine();
    void SelectOffsetFromAnimationMode();
    void DrawLightningAlongPath();

    static void Describe(engine::Fields<LightningBoltScript>& f);

  private:
    void RefreshOrthographic();
    void HideLine();
    void ShowPoints();
    // The atlas cell of this redraw for Random, Loop and PingPong.
    int NextCellIndex();

    // Scratch lists kept between redraws so a steady bolt allocates nothing.
    std::vector<engine::Vector3> _points;
    std::vector<engine::Vector3> _visible;
};

}  // namespace lab::electricity_optics
