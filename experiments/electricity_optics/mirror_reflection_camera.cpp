/*
 * Mirrors the main camera's pose across a plane each frame and gives the result to a second
 * camera. LateUpdate sets the pose first, then offsetCpos, then the projection, because
 * CameraSpacePlane reads both the camera's matrix and that offset. Separately, the render
 * callbacks flip culling around the reflection camera's own rendering.
 */
#include "experiments/electricity_optics/mirror_reflection_camera.h"

#include "engine/core/log.h"
#include "engine/math/quaternion.h"

namespace lab::electricity_optics {

namespace {

constexpr float kPlaneNudge = 0.001f;

}  // namespace

void MirrorReflectionCamera::Describe(engine::Fields<MirrorReflectionCamera>& f) {
    using M = MirrorReflectionCamera;
    f.Field("reflectionCamera", &M::reflectionCamera);
    f.Field("mirrorSurface", &M::mirrorSurface);
    f.Field("offsetCpos", &M::offsetCpos);
    f.Field("MultiplayCpos", &M::MultiplayCpos);
}

// The normal must have unit length. For v = (1, -1, 0) and normal (0, 1, 0) the dot product is -1
// and the result is (1, 1, 0).
engine::Vector3 MirrorReflectionCamera::ReflectVector(engine::Vector3 v, engine::Vector3 normal) {
    return v - normal * (2 * engine::Vector3::Dot(v, normal));
}

engine::Vector4 MirrorReflectionCamera::CameraSpacePlane(const engine::Camera& cam, engine::Vector3 pos,
                                                         engine::Vector3 normal) const {
    const engine::Matrix4x4 worldToCamera = cam.worldToCameraMatrix();
    const engine::Vector3 p = worldToCamera.MultiplyPoint(pos + normal * kPlaneNudge);
    // A direction, so it takes the matrix without its translation, unlike the point above.
    const engine::Vector3 q = worldToCamera.MultiplyVector(normal).normalized();
    // The fourth component is chosen so that the shifted point satisfies the plane equation;
    // offsetCpos is applied in camera space.
    return {q.x, q.y, q.z, -engine::Vector3::Dot(q, p + offsetCpos)};
}

void MirrorReflectionCamera::Awake() {
    if (reflectionCamera) return;
    engine::Log::Error("MirrorReflectionCamera: no reflection camera; switched off");
    SetEnabled(false);
}

void MirrorReflectionCamera::OnEnable() {
    // Each Add here needs its matching Remove in OnDisable, or a disabled component would still be
    // called.
    engine::RenderPipelineManager::beginCameraRendering().Add(this, &MirrorReflectionCamera::BeginRendering);
    engine::RenderPipelineManager::endCameraRendering().Add(this, &MirrorReflectionCamera::EndRendering);
}

void MirrorReflectionCamera::OnDisable() {
    engine::RenderPipelineManager::beginCameraRendering().Remove(this,
                                                                 &MirrorReflectionCamera::BeginRendering);
    engine::RenderPipelineManager::endCameraRendering().Remove(this, &MirrorReflectionCamera::EndRendering);
}

void MirrorReflectionCamera::BeginRendering(engine::Camera& camera) {
    // The event comes for other cameras too, and culling is global state, so only the reflection
    // camera may change it.
    if (&camera == reflectionCamera.Get()) engine::GL::SetInvertCulling(true);
}

void MirrorReflectionCamera::EndRendering(engine::Camera& camera) {
    if (&camera == reflectionCamera.Get()) engine::GL::SetInvertCulling(false);
}

void MirrorReflectionCamera::LateUpdate() {
    engine::Camera* main = engine::Camera::main();
    engine::Camera* reflection = reflectionCamera.Get();
    if (main == nullptr || reflection == nullptr || !mirrorSurface) return;
    const engine::Vector3 m = mirrorSurface->position();
    const engine::Vector3 n = mirrorSurface->right().normalized();
    const engine::Transform& eye = main->transform();
    const engine::Vector3 c = eye.position();
    // Signed distance from the mirror plane, positive on the side the normal points to.
    const float side = engine::Vector3::Dot(n, c - m);
    // An eye 2 in front is moved 4 against the normal and ends 2 behind the plane.
    reflection->transform().SetPositionAndRotation(
        c - n * (2 * side),
        engine::Quaternion::LookRotation(ReflectVector(eye.forward(), n), ReflectVector(eye.up(), n)));
    reflection->SetFieldOfView(main->fieldOfView());
    reflection->SetAspect(main->aspect());
    reflection->SetNearClipPlane(main->nearClipPlane());
    reflection->SetFarClipPlane(main->farClipPlane());
    // Overwritten each frame, so a value set from outside does not last; with the default factor
    // of 0 the shift is zero.
    offsetCpos = {0, 0, (c - m).magnitude() * MultiplayCpos};
    // Includes an eye exactly in the plane, where no usable clip plane exists.
    if (side <= 0) {
        reflection->SetProjectionMatrix(main->projectionMatrix());
        return;
    }
    reflection->SetProjectionMatrix(main->CalculateObliqueMatrix(CameraSpacePlane(*reflection, m, n)));
}

}  // namespace lab::electricity_optics
