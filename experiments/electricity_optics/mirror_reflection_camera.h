// A flat mirror's view: a second camera placed where the main camera shows in the mirror, looking
// along the mirrored forward with the mirrored up, with the main camera's field of view, aspect and
// clip distances, and a projection whose near plane lies on the mirror so nothing behind it shows.
// Mirrored, the view's faces turn inside out: culling is inverted while that camera renders, and
// only then.
//
// Rules it keeps:
// - Placed after the updates of every frame, from the main camera and the mirror as they stand.
// - A main camera behind the mirror plane sees no reflection through it: the reflection camera then
//   keeps the plain copied projection instead of a clip plane facing the wrong way.
// - Without a reflection camera the component logs one error and switches itself off.
#pragma once

#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/serial/type_registry.h"

namespace lab::electricity_optics {

class MirrorReflectionCamera : public engine::Component {
  public:
    engine::Ref<engine::Camera> reflectionCamera;
    // Its world right is the mirror's normal.
    engine::Ref<engine::Transform> mirrorSurface;
    engine::Vector3 offsetCpos;
    float MultiplayCpos = 0.0f;

    static engine::Vector3 ReflectVector(engine::Vector3 v, engine::Vector3 normal);
    // The plane through `pos` (nudged 0.001 along the normal) facing `normal`, in the camera's space.
    engine::Vector4 CameraSpacePlane(const engine::Camera& cam, engine::Vector3 pos,
                                     engine::Vector3 normal) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    static void Describe(engine::Fields<MirrorReflectionCamera>& f);

  private:
    void BeginRendering(engine::Camera& camera);
    void EndRendering(engine::Camera& camera);
};

}  // namespace lab::electricity_optics
