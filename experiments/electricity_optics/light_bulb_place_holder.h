// A lamp socket of the circuit boards, as the scene lists it, and what both circuits (the
// battery-and-lamp board and the lemon battery) do alike with their sockets and placements.
//
// Rules it keeps:
// - A socket is found by its loose lamp (DraggableLampObject) or its placed model (PlacedLampObject):
//   the first in the list wins, and a lamp the scene gave no socket finds none.
// - The glow is a float tween of "_Intensity" on the glow sprite's own material (never the shared
//   one), so two sockets of one look glow apart.
// - The light groups follow the placed lamps, not the current: with one lamp placed or more, the
//   placed sockets' groups show and the others are left as they are; with none, every group hides.
// - References the scene left unset are passed over.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/type_registry.h"

namespace lab::electricity_optics {

struct LightBulbPlaceHolder {
    static constexpr const char* kIntensity = "_Intensity";

    // Shown on the socket while its lamp is dragged.
    engine::Ref<engine::GameObject> ParticleObject;
    bool LightBulbIsPlaced = false;
    engine::Ref<engine::GameObject> PlacedLampObject;
    engine::Ref<engine::GameObject> DraggableLampObject;
    engine::Ref<engine::SpriteRenderer> LampLightMeshRenderer;
    engine::Ref<engine::GameObject> LampLightParent;
    engine::Ref<engine::SphereCollider> PlaceCollider;
    // Ohms; only the lemon battery reads it.
    float LampResistence = 0;

    // Shows the placed model and hides the loose lamp (or the other way round), and keeps the flag.
    void SetPlaced(bool placed);
    void ShowParticle(bool shown) const;
    void SetColliderEnabled(bool enabled) const;
    // Starts the glow towards `intensity` over `seconds` (0: it lands in the next frame).
    void TweenGlow(float intensity, float seconds) const;
    // The glow's current value; 0 without a glow sprite.
    float Glow() const;

    static void Describe(engine::Fields<LightBulbPlaceHolder>& f);
};

using Sockets = std::vector<LightBulbPlaceHolder>;

std::optional<std::size_t> FindSocketOfDraggableLamp(const Sockets& sockets, const engine::GameObject* lamp);
std::optional<std::size_t> FindSocketOfPlacedLamp(const Sockets& sockets, const engine::GameObject* lamp);
std::optional<std::size_t> FindFirstPlacedSocket(const Sockets& sockets);

void SetSocketCollidersEnabled(const Sockets& sockets, bool enabled);
void TweenPlacedGlows(const Sockets& sockets, float intensity, float seconds);
void UpdateLampLightsState(const Sockets& sockets, int placedLampCount);

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown);
// Ends the drag of the object's drag component, if it has one.
void DropDrag(engine::GameObject* object);
// Whether `placed` items is more than the highest count reported so far (`reported`), which then
// counts one more: placement objectives are reported once for each new highest count.
bool IsNewHighestCount(int placed, int& reported);
// After a placement: the camera may drag again and every drop zone lets go of what it held.
void ReleaseDropZones();

}  // namespace lab::electricity_optics
