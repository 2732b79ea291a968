// Camera: a view into the scene, and the conversions between world, viewport and screen points.
//
// Rules it keeps:
// - The camera looks along its object's forward (+z) with its up (+y), in the left-handed world.
//   Its matrices follow the usual render convention: camera space is right-handed and looks down -z
//   (worldToCameraMatrix flips z), and projectionMatrix maps the view volume to clip space with depth
//   -1 (near) to 1 (far). Custom matrices set on the camera are used by every conversion.
// - Screen points are pixels with the origin at the bottom-left; viewport points are 0..1 across the
//   camera's rect. In both, z is the distance from the camera along its forward, in world units.
// - aspect follows the screen size and the camera's rect unless set.
// - Camera::main() is the first enabled camera (in creation order) whose object is active and tagged
//   "MainCamera"; null when there is none.
//
// The main camera also drives the collider pointer callbacks, at frame step 4 (Pointer):
// - A press of the primary pointer (Input::PrimaryPointer: the first touch, else mouse button 0) casts
//   the main camera's ray through the pointer (up to the far plane, the camera's culling mask and the
//   default raycast layers, triggers as Physics::queriesHitTriggers says). The nearest collider hit
//   is pressed: OnMouseDown goes to its object's components and, when it belongs to a body on another
//   object, to the body object's components too.
// - While the pointer is held, OnMouseDrag goes to the same objects each later frame; on release,
//   OnMouseUp, wherever the pointer is, then OnMouseUpAsButton when the ray still hits the pressed
//   collider (not after a cancelled touch).
// - A press the interface claims (Input::IsPointerOverInterface for that pointer) presses nothing, so
//   taps on interface elements never reach colliders behind them.
// - Only enabled components of active objects receive them; each call is contained.
//
// Rendering, headless: at the end of every frame (frame step 12) every enabled camera of an active
// object renders once, by depth and then creation order. For each, beginCameraRendering runs with
// it, the render is recorded (what it renders with: the culling state and its matrices), then
// endCameraRendering runs. The renders of the last frame stay readable until the next frame's; a
// steady frame allocates nothing for them.
#pragma once

#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/screen.h"

namespace engine {

template <class T>
class Fields;
class TypeRegistry;

class Camera final : public Component {
  public:
    Camera();
    Camera(const Camera& other);
    ~Camera() override;

    // Scene documents: "fieldOfView", "nearClipPlane", "farClipPlane", "orthographic",
    // "orthographicSize", "depth", "cullingMask".
    static void Describe(Fields<Camera>& f);

    static Camera* main();
    // Enabled cameras of active objects, in creation order.
    static std::vector<Camera*> allCameras();

    // Vertical field of view in degrees, kept within (0, 179].
    float fieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees);
    float nearClipPlane() const { return _near; }
    void SetNearClipPlane(float distance);
    float farClipPlane() const { return _far; }
    void SetFarClipPlane(float distance);
    bool orthographic() const { return _orthographic; }
    void SetOrthographic(bool orthographic) { _orthographic = orthographic; }
    // Half the height of the orthographic view volume, in world units.
    float orthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size) { _orthographicSize = size; }

    // Width over height of the camera's pixel rect, unless set.
    float aspect() const;
    void SetAspect(float aspect);
    void ResetAspect() { _aspectSet = false; }

    // The part of the screen the camera draws to, in viewport units (0..1), default the whole screen.
    Rect rect() const { return _rect; }
    void SetRect(Rect rect) { _rect = rect; }
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    float depth() const { return _depth; }
    void SetDepth(float depth) { _depth = depth; }
    int cullingMask() const { return _cullingMask; }
    void SetCullingMask(int mask) { _cullingMask = mask; }

    Matrix4x4 projectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4& matrix);
    void ResetProjectionMatrix() { _projectionSet = false; }
    Matrix4x4 worldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4& matrix);
    void ResetWorldToCameraMatrix() { _worldToCameraSet = false; }
    Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
    // This camera's projection with its near plane replaced by `clipPlane` (camera space, x y z w of
    // the plane equation), for mirror and portal views.
    Matrix4x4 CalculateObliqueMatrix(Vector4 clipPlane) const;

    // A ray from the near plane through the point (z ignored), direction normalised.
    Ray ScreenPointToRay(Vector3 position) const;
    Ray ViewportPointToRay(Vector3 position) const;
    Vector3 WorldToScreenPoint(Vector3 position) const;
    Vector3 WorldToViewportPoint(Vector3 position) const;
    // The world point under the screen point at distance z in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 position) const;
    Vector3 ViewportToWorldPoint(Vector3 position) const;
    Vector3 ScreenToViewportPoint(Vector3 position) const;
    Vector3 ViewportToScreenPoint(Vector3 position) const;

  private:
    // The camera-space point at viewport (x, y) and camera-space depth -distance.
    Vector3 ViewportToCameraSpace(float x, float y, float distance) const;

    float _fieldOfView = 60.0f;
    float _near = 0.3f;
    float _far = 1000.0f;
    bool _orthographic = false;
    float _orthographicSize = 5.0f;
    bool _aspectSet = false;
    float _aspect = 1.0f;
    Rect _rect{0.0f, 0.0f, 1.0f, 1.0f};
    float _depth = 0.0f;
    int _cullingMask = ~0;
    bool _projectionSet = false;
    Matrix4x4 _projection;
    bool _worldToCameraSet = false;
    Matrix4x4 _worldToCamera;
};

// One camera's render of a frame.
struct CameraRender {
    // Identity only.
    const Camera* camera = nullptr;
    bool invertCulling = false;
    Matrix4x4 projection;
    Matrix4x4 worldToCamera;
};

class RenderPipelineManager {
  public:
    static MulticastDelegate<Camera&>& beginCameraRendering();
    static MulticastDelegate<Camera&>& endCameraRendering();
    // The renders of the last completed frame, in the order they were made.
    static std::span<const CameraRender> lastFrameRenders();
};

// The render state the cameras draw with.
class GL {
  public:
    // Front and back faces swapped, as a view seen in a mirror needs. Off after a process-state reset.
    static bool invertCulling();
    static void SetInvertCulling(bool invert);
};

// Registers "Camera" with the type registry (the render module's registration calls it).
void RegisterCameraTypes(TypeRegistry& registry);

}  // namespace engine
