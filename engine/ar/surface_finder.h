// The surface finder of markerless AR: while its object is active (the active flag scenes set) and
// tracking runs, it hit-tests the camera image against detected surfaces every frame and raises
// OnAutomaticHitTest with the world position of the hit; placing content on the surface raises
// OnContentPlaced.
//
// Rules it keeps:
// - One OnAutomaticHitTest per frame, from the AR stage (ar_session.h), and only while a surface is
//   under the camera's centre (ARSimulator::SetHitTestPoint).
// - OnContentPlaced needs a surface hit in that frame's state; without one nothing is placed.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/serial/binding.h"
#include "engine/serial/json_model.h"

namespace engine {

// One hit of the surface test.
struct HitTestResult {
    Vector3 Position;
    Quaternion Rotation = Quaternion::identity();
};

class SurfaceFinder final : public Component {
  public:
    SceneEvent<HitTestResult> OnAutomaticHitTest;
    SceneEvent<> OnContentPlaced;

    // The last hit this finder reported, and the frame it came in (-1 before the first).
    const HitTestResult& lastHit() const { return _lastHit; }
    std::int64_t lastHitFrame() const { return _lastHitFrame; }

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(Fields<SurfaceFinder>& f) {
        f.Field("OnAutomaticHitTest", &SurfaceFinder::OnAutomaticHitTest);
        f.Field("OnContentPlaced", &SurfaceFinder::OnContentPlaced);
    }

  private:
    friend struct ARFrame;
    HitTestResult _lastHit;
    std::int64_t _lastHitFrame = -1;
};

}  // namespace engine
