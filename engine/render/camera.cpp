/*
 * Keeps the screen size and the list of live cameras, converts points between world, viewport and
 * screen, records what the cameras render in a frame, and sends mouse and touch presses to
 * colliders. Constructing a camera enters it in a process-wide registry and installs two frame
 * hooks, one for the pointer and one at the end of the frame. Picking uses the main camera: a
 * screen point becomes a viewport point, then a ray, then a physics query. The conversions go
 * through projectionMatrix and worldToCameraMatrix, so a matrix set by hand changes drawing
 * records and picking alike.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/contain.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/serial/type_registry.h"

namespace engine {
namespace {

constexpr float kDegToRad = 0.017453292519943295f;

// ---- screen ----

struct ScreenState {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
};

std::unique_ptr<ScreenState>& ScreenSlot() {
    static std::unique_ptr<ScreenState> state;
    return state;
}

// Creates the state on first use and registers the reset that empties the slot. The next call
// after a reset starts again from the default size.
ScreenState& ScreenNow() {
    auto& slot = ScreenSlot();
    if (!slot) {
        slot = std::make_unique<ScreenState>();
        AddProcessStateReset("engine.render.screen", [] { ScreenSlot().reset(); });
    }
    return *slot;
}

// ---- cameras and the collider pointer callbacks ----

enum class MouseCall { Down, Drag, Up, UpAsButton };

struct CameraRegistry {
    // Every live camera in creation order; each removes itself when it is deleted.
    std::vector<Camera*> cameras;
    bool pointerHooked = false;
    // True from a press on a collider until its release. The three fields below describe that
    // press and mean nothing outside it.
    bool pressActive = false;
    // A negative id stands for the mouse, other values are finger ids.
    int pressedPointer = -1;
    Ref<Collider> pressedCollider;
    // The receivers are fixed when the press begins, so drag and release go to the same objects
    // even after the pointer has left the collider.
    std::vector<Ref<GameObject>> pressedObjects;
    bool renderHooked = false;
    bool invertCulling = false;
    MulticastDelegate<Camera&> beginCameraRendering;
    MulticastDelegate<Camera&> endCameraRendering;
    // Reused every frame: the cameras in render order and what each rendered.
    std::vector<Camera*> renderOrder;
    std::vector<CameraRender> renders;
};

std::unique_ptr<CameraRegistry>& RegistrySlot() {
    static std::unique_ptr<CameraRegistry> registry;
    return registry;
}

CameraRegistry& Registry() {
    auto& slot = RegistrySlot();
    if (!slot) {
        slot = std::make_unique<CameraRegistry>();
        AddProcessStateReset("engine.render.cameras", [] {
            auto& s = RegistrySlot();
            if (!s) return;
            // Cameras still alive belong to scenes the frame loop tears down; they stay listed.
            auto cameras = std::move(s->cameras);
            // The new registry drops the press, the delegates and the culling flag. Both hook
            // flags are false again, so the next camera constructed installs its hooks anew.
            s = std::make_unique<CameraRegistry>();
            s->cameras = std::move(cameras);
        });
    }
    return *slot;
}

// Gives the collider's own object first, then the object of its rigidbody if that is a different
// one. Without the comparison, an object holding both would get each callback twice.
std::vector<Ref<GameObject>> ReceiversOf(Collider& collider) {
    std::vector<Ref<GameObject>> objects{Ref<GameObject>(&collider.gameObject())};
    if (Rigidbody* body = collider.attachedRigidbody(); body && &body->gameObject() != &collider.gameObject())
        objects.emplace_back(&body->gameObject());
    return objects;
}

// Calls one mouse callback on the components of the given objects. A callback may destroy objects
// or components, so both are held through references that are checked just before use.
void Deliver(MouseCall call, const std::vector<Ref<GameObject>>& objects) {
    for (const Ref<GameObject>& ref : objects) {
        GameObject* object = ref.Get();
        if (!object) continue;
        // Copied before the first call, because a callback that adds or removes components would
        // upset a loop over the object's own list.
        std::vector<Ref<Component>> components;
        for (const auto& c : object->components()) components.emplace_back(c.get());
        for (const Ref<Component>& cref : components) {
            Component* c = cref.Get();
            // Checked right before the call, so a component disabled by an earlier one in the same
            // round is skipped.
            if (!c || !c->isActiveAndEnabled()) continue;
            switch (call) {
                case MouseCall::Down:
                    Contain("OnMouseDown", [&] { c->OnMouseDown(); });
                    break;
                case MouseCall::Drag:
                    Contain("OnMouseDrag", [&] { c->OnMouseDrag(); });
                    break;
                case MouseCall::Up:
                    Contain("OnMouseUp", [&] { c->OnMouseUp(); });
                    break;
                case MouseCall::UpAsButton:
                    Contain("OnMouseUpAsButton", [&] { c->OnMouseUpAsButton(); });
                    break;
            }
        }
    }
}

// Returns the collider the main camera sees at a screen point, or null without a main camera or a
// hit.
Collider* ColliderUnder(Vector2 screenPoint) {
    Camera* camera = Camera::main();
    if (!camera) return nullptr;
    const Ray ray = camera->ScreenPointToRay(Vector3(screenPoint));
    RaycastHit hit;
    // The ray starts on the near plane, so the near distance is taken off the reach.
    const float reach = camera->farClipPlane() - camera->nearClipPlane();
    // A layer must be in both masks to be hit, so objects the camera is set not to draw cannot be
    // pressed either.
    if (!Physics::Raycast(ray, hit, reach, camera->cullingMask() & Physics::DefaultRaycastLayers))
        return nullptr;
    return hit.collider();
}

// The pressed pointer's state this frame: the mouse, or the touch with its finger id (a finger that is
// gone counts as released).
PointerState StateOf(int pointerId) {
    PointerState state;
    state.pointerId = pointerId;
    if (pointerId < 0) {
        state.position = Input::mousePosition();
        state.held = Input::GetMouseButton(0);
        state.releasedThisFrame = Input::GetMouseButtonUp(0);
        return state;
    }
    for (const Touch& t : Input::touches()) {
        if (t.fingerId != pointerId) continue;
        state.position = t.position;
        state.releasedThisFrame = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        state.canceled = t.phase == TouchPhase::Canceled;
        state.held = !state.releasedThisFrame;
        return state;
    }
    // The finger is no longer listed. Marking it canceled as well as released gives the objects
    // their OnMouseUp but no OnMouseUpAsButton.
    state.releasedThisFrame = true;
    state.canceled = true;
    return state;
}

// Ends the press. The registry's press fields are cleared and moved into locals before any
// callback runs, so a callback finds no press in progress and the list being walked belongs to
// this call.
void Release(CameraRegistry& r, const PointerState& state) {
    r.pressActive = false;
    const auto objects = std::move(r.pressedObjects);
    const Ref<Collider> pressed = r.pressedCollider;
    r.pressedCollider = nullptr;
    Deliver(MouseCall::Up, objects);
    // The collider may have been destroyed during the press or by OnMouseUp. Without this check
    // its null reference would equal a ray that hits nothing, and the release would pass for a
    // click.
    if (state.canceled || !pressed) return;
    // The ray is cast after OnMouseUp has run, so the collider counts where that callback left it.
    if (ColliderUnder(state.position) == pressed.Get()) Deliver(MouseCall::UpAsButton, objects);
}

// Runs once per frame in the pointer stage. A running press is continued or ended first, which
// lets one frame both release the old press and begin a new one.
void PointerStage() {
    CameraRegistry& r = Registry();
    if (r.pressActive) {
        const PointerState state = StateOf(r.pressedPointer);
        // A pointer that is not held also ends the press, even if no release was reported for this
        // frame.
        if (state.releasedThisFrame || !state.held) {
            Release(r, state);
        } else {
            Deliver(MouseCall::Drag, r.pressedObjects);
        }
    }
    const PointerState primary = Input::PrimaryPointer();
    // One press is followed at a time; further pointers are ignored until it has ended.
    if (r.pressActive || !primary.pressedThisFrame) return;
    if (Input::IsPointerOverInterface(primary.pointerId)) return;
    Collider* collider = ColliderUnder(primary.position);
    if (!collider) return;
    // The press is stored in full before OnMouseDown is sent, so the registry already describes it
    // while the callbacks run.
    r.pressActive = true;
    r.pressedPointer = primary.pointerId;
    r.pressedCollider = collider;
    r.pressedObjects = ReceiversOf(*collider);
    Deliver(MouseCall::Down, r.pressedObjects);
    // A mouse press and release within one frame is a whole click.
    if (r.pressActive && primary.releasedThisFrame) Release(r, primary);
}

// Adds the hook with the first camera; the flag keeps later cameras from running the stage several
// times a frame.
void EnsurePointerHook() {
    CameraRegistry& r = Registry();
    if (r.pointerHooked) return;
    r.pointerHooked = true;
    Runtime::AddStageHook(FrameStage::Pointer, "engine.render.pointer", [](float) { PointerStage(); });
}

// Depth first; equal depths keep creation order, which the registry's list already is.
void RenderCameras() {
    CameraRegistry& r = Registry();
    r.renderOrder.clear();
    for (Camera* camera : r.cameras)
        if (camera->isActiveAndEnabled()) r.renderOrder.push_back(camera);
    // Insertion sort: stable and allocation-free, and there are only ever a few cameras.
    for (std::size_t i = 1; i < r.renderOrder.size(); ++i) {
        Camera* camera = r.renderOrder[i];
        std::size_t j = i;
        // The strict comparison keeps equal depths in place. Depths 0, -1, 0 for cameras A, B, C
        // give the order B, A, C.
        for (; j > 0 && r.renderOrder[j - 1]->depth() > camera->depth(); --j)
            r.renderOrder[j] = r.renderOrder[j - 1];
        r.renderOrder[j] = camera;
    }
    r.renders.clear();
    for (Camera* camera : r.renderOrder) {
        // A begin handler may destroy the camera it is called for. The camera is then skipped,
        // with no render recorded and no end handler called.
        const Ref<Camera> alive(camera);
        r.beginCameraRendering.Invoke(*camera);
        if (!alive) continue;
        // The culling flag and both matrices are read after the begin handlers, so what they
        // change counts for this camera's record. An end handler can set the flag back before the
        // next camera.
        r.renders.push_back(
            {camera, r.invertCulling, camera->projectionMatrix(), camera->worldToCameraMatrix()});
        r.endCameraRendering.Invoke(*camera);
    }
}

void EnsureRenderHook() {
    CameraRegistry& r = Registry();
    if (r.renderHooked) return;
    r.renderHooked = true;
    Runtime::AddStageHook(FrameStage::EndOfFrame, "engine.render.cameras", [](float) { RenderCameras(); });
}

}  // namespace

MulticastDelegate<Camera&>& RenderPipelineManager::beginCameraRendering() {
    return Registry().beginCameraRendering;
}

MulticastDelegate<Camera&>& RenderPipelineManager::endCameraRendering() {
    return Registry().endCameraRendering;
}

// The span looks straight into the registry's list, which is cleared and refilled at the end of
// the next frame. Copy the entries to keep them longer.
std::span<const CameraRender> RenderPipelineManager::lastFrameRenders() {
    return Registry().renders;
}

bool GL::invertCulling() {
    return Registry().invertCulling;
}

void GL::SetInvertCulling(bool invert) {
    Registry().invertCulling = invert;
}

int Screen::width() {
    return ScreenNow().width;
}
int Screen::height() {
    return ScreenNow().height;
}

// A size that is not positive is logged and the previous size stays in force, so the divisions by
// width and height elsewhere have a positive screen to start from.
void Screen::SetResolution(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("Screen.SetResolution: width and height must be greater than 0, not " +
                   std::to_string(width) + " x " + std::to_string(height));
        return;
    }
    ScreenNow().width = width;
    ScreenNow().height = height;
}

// ---- Camera ----

Camera::Camera() {
    Registry().cameras.push_back(this);
    EnsurePointerHook();
    EnsureRenderHook();
}

// A copy is a camera of its own, so it must register itself too, and it comes after the existing
// ones in creation order. Fields are copied by hand: a new member has to be added here or copies
// lose it.
Camera::Camera(const Camera& other) : Component(other) {
    _fieldOfView = other._fieldOfView;
    _near = other._near;
    _far = other._far;
    _orthographic = other._orthographic;
    _orthographicSize = other._orthographicSize;
    _aspectSet = other._aspectSet;
    _aspect = other._aspect;
    _rect = other._rect;
    _depth = other._depth;
    _cullingMask = other._cullingMask;
    _projectionSet = other._projectionSet;
    _projection = other._projection;
    _worldToCameraSet = other._worldToCameraSet;
    _worldToCamera = other._worldToCamera;
    Registry().cameras.push_back(this);
    EnsurePointerHook();
    EnsureRenderHook();
}

Camera::~Camera() {
    // Looks at the slot directly, since Registry() would create a registry just to remove a camera
    // from it.
    if (auto& slot = RegistrySlot()) std::erase(slot->cameras, this);
}

// Picks the camera created first among those that are active, enabled and tagged, or null if there
// is none. Depth plays no part.
Camera* Camera::main() {
    for (Camera* camera : Registry().cameras)
        if (camera->isActiveAndEnabled() && camera->CompareTag("MainCamera")) return camera;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> result;
    for (Camera* camera : Registry().cameras)
        if (camera->isActiveAndEnabled()) result.push_back(camera);
    return result;
}

void Camera::SetFieldOfView(float degrees) {
    // The limits keep the projection usable: at 0 degrees the tangent is 0 and would be divided
    // by, and towards 180 it grows without bound.
    _fieldOfView = std::clamp(degrees, 1e-5f, 179.0f);
}

void Camera::SetNearClipPlane(float distance) {
    _near = distance;
}
void Camera::SetFarClipPlane(float distance) {
    _far = distance;
}

// Turns the normalized rect into pixels. The edges are clamped one by one, so a rect reaching off
// the screen is cut, not shifted: x from -0.25 to 0.5 on a width of 800 gives 0 to 400.
Rect Camera::pixelRect() const {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    const float x0 = std::clamp(_rect.xMin(), 0.0f, 1.0f), x1 = std::clamp(_rect.xMax(), 0.0f, 1.0f);
    const float y0 = std::clamp(_rect.yMin(), 0.0f, 1.0f), y1 = std::clamp(_rect.yMax(), 0.0f, 1.0f);
    return Rect::MinMaxRect(x0 * w, y0 * h, x1 * w, y1 * h);
}

int Camera::pixelWidth() const {
    return static_cast<int>(std::lround(pixelRect().width));
}
int Camera::pixelHeight() const {
    return static_cast<int>(std::lround(pixelRect().height));
}

// A value set by hand wins. Otherwise the pixel rect decides, so 800 x 600 gives about 1.33, and a
// rect without height gives 1 to avoid dividing by zero.
float Camera::aspect() const {
    if (_aspectSet) return _aspect;
    const Rect r = pixelRect();
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

void Camera::SetAspect(float aspect) {
    // Written as a negation so that NaN is rejected along with zero and negative values.
    if (!(aspect > 0.0f)) {
        Log::Error("Camera: aspect must be greater than 0");
        return;
    }
    _aspect = aspect;
    _aspectSet = true;
}

// Builds a matrix for a view that looks along negative z, with depth running from -1 at the near
// plane to 1 at the far plane.
Matrix4x4 Camera::projectionMatrix() const {
    if (_projectionSet) return _projection;
    Matrix4x4 p;
    const float n = _near, f = _far;
    if (_orthographic) {
        // The orthographic size is half the visible height: size 5 with aspect 2 shows 10 units by
        // 20.
        const float top = _orthographicSize;
        const float right = top * aspect();
        p(0, 0) = 1.0f / right;
        p(1, 1) = 1.0f / top;
        p(2, 2) = -2.0f / (f - n);
        p(2, 3) = -(f + n) / (f - n);
        p(3, 3) = 1.0f;
        return p;
    }
    // Half the vertical angle sets the scale, so 90 degrees gives a focal value of 1.
    const float focal = 1.0f / std::tan(_fieldOfView * kDegToRad * 0.5f);
    p(0, 0) = focal / aspect();
    p(1, 1) = focal;
    // With near 1 and far 3 the two terms are -2 and -3. A point at z = -1 gets depth -1 with w 1,
    // and one at z = -3 gets 3 with w 3, which is 1 after the division.
    p(2, 2) = (f + n) / (n - f);
    p(2, 3) = 2.0f * f * n / (n - f);
    p(3, 2) = -1.0f;
    return p;
}

// While the flag is set, the field of view, clip planes, orthographic size and aspect no longer
// affect the projection.
void Camera::SetProjectionMatrix(const Matrix4x4& matrix) {
    _projection = matrix;
    _projectionSet = true;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    if (_worldToCameraSet) return _worldToCamera;
    const Transform& t = transform();
    // The scale is fixed at one so that a scaled object does not stretch what its camera sees.
    const Matrix4x4 pose = Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one());
    // The inverse pose is applied first, then z is flipped, because the camera faces its object's
    // positive z while the projection expects negative z ahead. A point 5 units in front ends up
    // at z = -5.
    return Matrix4x4::Scale(Vector3(1.0f, 1.0f, -1.0f)) * pose.inverse();
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4& matrix) {
    _worldToCamera = matrix;
    _worldToCameraSet = true;
}

// Replaces the depth row of the projection so that the given camera-space plane becomes the near
// plane. The x, y and w rows stay as they were, so points keep their place on screen.
Matrix4x4 Camera::CalculateObliqueMatrix(Vector4 clipPlane) const {
    Matrix4x4 m = projectionMatrix();
    auto sign = [](float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); };
    // The corner of the far side of clip space that lies towards the plane's normal, taken back
    // into camera space.
    const Vector4 q = m.inverse() * Vector4(sign(clipPlane.x), sign(clipPlane.y), 1.0f, 1.0f);
    // Scaled so that the plane's product with q is 2. Less the w row, which gives 1 at q, the new
    // depth there is 1, so q lies on the far plane; points on the clip plane get -w, the near
    // plane.
    const Vector4 c = clipPlane * (2.0f / Vector4::Dot(clipPlane, q));
    m(2, 0) = c.x - m(3, 0);
    m(2, 1) = c.y - m(3, 1);
    m(2, 2) = c.z - m(3, 2);
    m(2, 3) = c.w - m(3, 3);
    return m;
}

// Gives x and y from 0 to 1 across the view and, as z, the distance ahead of the camera. Behind a
// perspective camera w is negative and x and y come out mirrored, so check for a positive z first.
Vector3 Camera::WorldToViewportPoint(Vector3 position) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(position);
    const Vector4 clip = projectionMatrix() * Vector4(view, 1.0f);
    // In a perspective view w is 0 for points level with the camera; the tiny value stands in to
    // avoid a division by zero.
    const float w = clip.w != 0.0f ? clip.w : 1e-20f;
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, -view.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 position) const {
    const Rect r = pixelRect();
    return {r.x + position.x * r.width, r.y + position.y * r.height, position.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 position) const {
    const Rect r = pixelRect();
    // An empty pixel rect divides by 1 instead of 0.
    const float w = r.width != 0.0f ? r.width : 1.0f;
    const float h = r.height != 0.0f ? r.height : 1.0f;
    return {(position.x - r.x) / w, (position.y - r.y) / h, position.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 position) const {
    return ViewportToScreenPoint(WorldToViewportPoint(position));
}

// Finds the camera-space point at a viewport position and a distance ahead. It inverts the
// projection at the near and far ends and moves along the line between them, which serves
// perspective, orthographic and hand-set matrices alike.
Vector3 Camera::ViewportToCameraSpace(float x, float y, float distance) const {
    const Matrix4x4 inverse = projectionMatrix().inverse();
    const float nx = x * 2.0f - 1.0f, ny = y * 2.0f - 1.0f;
    auto unproject = [&](float nz) {
        const Vector4 v = inverse * Vector4(nx, ny, nz, 1.0f);
        return v.w != 0.0f ? Vector3(v.x / v.w, v.y / v.w, v.z / v.w) : Vector3(v.x, v.y, v.z);
    };
    const Vector3 nearPoint = unproject(-1.0f);
    const Vector3 farPoint = unproject(1.0f);
    const float dz = farPoint.z - nearPoint.z;
    // Both ends at the same depth leave no line to move along, so the near point is returned.
    if (dz == 0.0f) return nearPoint;
    // Solves for z = -distance. With near 1, far 3 and distance 2 this is (-2 + 1) / -2 = 0.5,
    // halfway. It is not clamped, so distances outside the clip planes continue the line.
    const float t = (-distance - nearPoint.z) / dz;
    return nearPoint + (farPoint - nearPoint) * t;
}

Vector3 Camera::ViewportToWorldPoint(Vector3 position) const {
    return cameraToWorldMatrix().MultiplyPoint3x4(ViewportToCameraSpace(position.x, position.y, position.z));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 position) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(position));
}

// The ray starts on the near plane, not at the camera's position, and points to the matching spot
// on the far plane. This also gives an orthographic camera its parallel rays.
Ray Camera::ViewportPointToRay(Vector3 position) const {
    const Matrix4x4 toWorld = cameraToWorldMatrix();
    const Vector3 nearPoint = toWorld.MultiplyPoint3x4(ViewportToCameraSpace(position.x, position.y, _near));
    const Vector3 farPoint = toWorld.MultiplyPoint3x4(ViewportToCameraSpace(position.x, position.y, _far));
    return Ray(nearPoint, farPoint - nearPoint);
}

// Ties the document names to the members. The viewport rect, the aspect and the hand-set matrices
// are not among them.
void Camera::Describe(Fields<Camera>& f) {
    f.Field("fieldOfView", &Camera::_fieldOfView);
    f.Field("nearClipPlane", &Camera::_near);
    f.Field("farClipPlane", &Camera::_far);
    f.Field("orthographic", &Camera::_orthographic);
    f.Field("orthographicSize", &Camera::_orthographicSize);
    f.Field("depth", &Camera::_depth);
    f.Field("cullingMask", &Camera::_cullingMask);
}

void RegisterCameraTypes(TypeRegistry& registry) {
    registry.RegisterComponent<Camera>("Camera");
}

Ray Camera::ScreenPointToRay(Vector3 position) const {
    return ViewportPointToRay(ScreenToViewportPoint(position));
}

}  // namespace engine
