/*
 * Computes interface rectangles from anchors, pivot and sizeDelta, and keeps the Transform in step
 * when these change. Reads are worked out afresh on each call, climbing the parent chain. The
 * setters for anchors, pivot and size edit a copy of the geometry and hand it to ChangeGeometry,
 * which restores the anchored position, passes the old and new rectangle down to the children and
 * marks the layout. Position setters go straight to the Transform and skip that path.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/layer_mask.h"
#include "engine/serial/engine_codecs.h"
#include "engine/ui/layout_rebuilder.h"

namespace engine {

// A copy starts without a pending document position, so its Awake leaves the Transform where it
// is.
RectTransform::RectTransform(const RectTransform& other)
    : Component(other),
      _anchorMin(other._anchorMin),
      _anchorMax(other._anchorMax),
      _pivot(other._pivot),
      _sizeDelta(other._sizeDelta) {}

RectTransform& RectTransform::Ensure(GameObject& object) {
    if (auto* existing = Of(object)) return *existing;
    return object.AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
    Transform* parent = transform().parent();
    return parent ? Of(parent->gameObject()) : nullptr;
}

Rect RectTransform::ParentRect() const {
    if (RectTransform* parent = parentRect()) return parent->rect();
    return {};
}

// The point in the parent's space from which anchoredPosition is counted. For a centred 600 x 400
// parent (minimum -300, -200), anchors at (1, 1) give (300, 200) whatever the pivot; anchors from
// 0 to 1 with pivot 0.5 give (0, 0).
Vector2 RectTransform::ReferencePoint(const Geometry& g, const Rect& parent) {
    const Vector2 aMin = parent.min() + Vector2::Scale(g.anchorMin, parent.size());
    const Vector2 aMax = parent.min() + Vector2::Scale(g.anchorMax, parent.size());
    return aMin + Vector2::Scale(aMax - aMin, g.pivot);
}

// Takes geometry and parent as arguments, so callers can evaluate the state before and after a
// change. A parent 600 wide, anchors 0 to 1 and sizeDelta -20 give a width of 580, starting at
// -290 for pivot 0.5.
Rect RectTransform::RectOf(const Geometry& g, const Rect& parent) {
    const Vector2 size = Vector2::Scale(g.anchorMax - g.anchorMin, parent.size()) + g.sizeDelta;
    return Rect(-Vector2::Scale(g.pivot, size), size);
}

// Recursive: ParentRect asks the parent for its own rect(), up to the first parent without a
// RectTransform, which counts as an empty rectangle.
Rect RectTransform::rect() const {
    return RectOf(CurrentGeometry(), ParentRect());
}

Vector2 RectTransform::anchoredPosition() const {
    const Vector3 local = transform().localPosition();
    return Vector2(local.x, local.y) - ReferencePoint(CurrentGeometry(), ParentRect());
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    const Vector2 p = ReferencePoint(CurrentGeometry(), ParentRect()) + position;
    const Vector3 local = transform().localPosition();
    // An exact match leaves the Transform untouched, so setting the same position again costs no
    // write.
    if (local.x == p.x && local.y == p.y) return;
    transform().SetLocalPosition(Vector3(p.x, p.y, local.z));
}

Vector3 RectTransform::anchoredPosition3D() const {
    const Vector2 p = anchoredPosition();
    return {p.x, p.y, transform().localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(Vector3 position) {
    // Only x and y are relative to the anchors; z is the plain local depth.
    const Vector2 p = ReferencePoint(CurrentGeometry(), ParentRect()) + Vector2(position.x, position.y);
    transform().SetLocalPosition(Vector3(p.x, p.y, position.z));
}

// With anchored position 0, pivot 0.5 and sizeDelta -20, offsetMin is 10 and offsetMax is -10: an
// inset of 10 on both sides.
Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - Vector2::Scale(_sizeDelta, _pivot);
}

// Moves the lower-left corner and leaves offsetMax alone. The size shrinks by the change, and the
// anchored position moves by the share above the pivot: with pivot 0.5 and a change of 10, the
// size loses 10 and the position gains 5.
void RectTransform::SetOffsetMin(Vector2 offset) {
    const Vector2 change = offset - offsetMin();
    const Vector2 anchored = anchoredPosition();
    Geometry next = CurrentGeometry();
    next.sizeDelta = _sizeDelta - change;
    ChangeGeometry(next);
    SetAnchoredPosition(anchored + Vector2::Scale(change, Vector2::one() - _pivot));
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(_sizeDelta, Vector2::one() - _pivot);
}

// Mirror of SetOffsetMin: the size grows by the change and the position moves by the pivot's
// share, which leaves offsetMin where it was.
void RectTransform::SetOffsetMax(Vector2 offset) {
    const Vector2 change = offset - offsetMax();
    const Vector2 anchored = anchoredPosition();
    Geometry next = CurrentGeometry();
    next.sizeDelta = _sizeDelta + change;
    ChangeGeometry(next);
    SetAnchoredPosition(anchored + Vector2::Scale(change, _pivot));
}

void RectTransform::SetAnchorMin(Vector2 anchor) {
    Geometry next = CurrentGeometry();
    next.anchorMin = anchor;
    ChangeGeometry(next);
}

void RectTransform::SetAnchorMax(Vector2 anchor) {
    Geometry next = CurrentGeometry();
    next.anchorMax = anchor;
    ChangeGeometry(next);
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    Geometry next = CurrentGeometry();
    next.anchorMin = min;
    next.anchorMax = max;
    ChangeGeometry(next);
}

// The anchored position is kept, so the visible rectangle shifts: at width 100 with both anchors
// on one point, going from pivot x 0.5 to 0 moves it 50 to the right.
void RectTransform::SetPivot(Vector2 pivot) {
    Geometry next = CurrentGeometry();
    next.pivot = pivot;
    ChangeGeometry(next);
}

void RectTransform::SetSizeDelta(Vector2 sizeDelta) {
    Geometry next = CurrentGeometry();
    next.sizeDelta = sizeDelta;
    ChangeGeometry(next);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    const Rect parent = ParentRect();
    Geometry next = CurrentGeometry();
    // Solves the size formula of RectOf for sizeDelta on one axis. With a parent 600 wide and
    // anchors 0 to 1, a size of 200 needs 200 - 600 = -400.
    next.sizeDelta[i] = size - parent.size()[i] * (_anchorMax[i] - _anchorMin[i]);
    ChangeGeometry(next);
}

// The one place where geometry is changed after construction and loading. The old anchored
// position and rectangle must be taken before the fields are written, since both are derived from
// them.
void RectTransform::ChangeGeometry(const Geometry& next) {
    const Geometry before = CurrentGeometry();
    if (before.anchorMin == next.anchorMin && before.anchorMax == next.anchorMax &&
        before.pivot == next.pivot && before.sizeDelta == next.sizeDelta)
        return;
    const Rect parent = ParentRect();
    const Vector2 anchored = anchoredPosition();
    const Rect oldRect = RectOf(before, parent);
    _anchorMin = next.anchorMin;
    _anchorMax = next.anchorMax;
    _pivot = next.pivot;
    _sizeDelta = next.sizeDelta;
    // The reference point may have moved with the new anchors or pivot, so the Transform has to
    // follow to give the same anchored position as before.
    SetAnchoredPosition(anchored);
    const Rect newRect = RectOf(next, parent);
    // Children depend only on this rectangle. An anchor change that leaves it equal needs no walk,
    // though the layout is still marked below.
    if (oldRect != newRect) {
        for (int i = 0; i < transform().childCount(); ++i) {
            if (RectTransform* child = Of(transform().GetChild(i)->gameObject()))
                child->ParentRectChanged(oldRect, newRect);
        }
    }
    MarkLayout();
}

// Both rectangles are passed in because the parent's fields already hold the new state, so the old
// one can't be worked out here. Shifting by the difference of the reference points preserves the
// anchored position, including moves made directly on the Transform. A child anchored at (1, 1) of
// a centred parent growing from 600 x 400 to 800 x 600 shifts by (100, 100).
void RectTransform::ParentRectChanged(const Rect& before, const Rect& after) {
    const Geometry g = CurrentGeometry();
    const Vector2 shift = ReferencePoint(g, after) - ReferencePoint(g, before);
    if (shift != Vector2::zero())
        transform().SetLocalPosition(transform().localPosition() + Vector3(shift.x, shift.y, 0));
    const Rect oldRect = RectOf(g, before);
    const Rect newRect = RectOf(g, after);
    // The recursion ends at a child whose own rectangle stayed the same, such as one with both
    // anchors on a single point.
    if (oldRect == newRect) return;
    for (int i = 0; i < transform().childCount(); ++i) {
        if (RectTransform* child = Of(transform().GetChild(i)->gameObject()))
            child->ParentRectChanged(oldRect, newRect);
    }
}

Vector3 RectTransform::localPosition() const {
    return transform().localPosition();
}
void RectTransform::SetLocalPosition(Vector3 position) {
    transform().SetLocalPosition(position);
}
Vector3 RectTransform::localScale() const {
    return transform().localScale();
}
void RectTransform::SetLocalScale(Vector3 scale) {
    transform().SetLocalScale(scale);
}
float RectTransform::localRotationZ() const {
    float z = transform().localEulerAngles().z;
    // Angles above 180 are given as negative turns: 350 becomes -10, while 180 stays.
    return z > 180.0f ? z - 360.0f : z;
}
void RectTransform::SetLocalRotationZ(float degrees) {
    // Replaces the whole rotation, so any tilt about X or Y is reset to zero.
    transform().SetLocalEulerAngles(Vector3(0, 0, degrees));
}
Vector3 RectTransform::position() const {
    return transform().position();
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
            Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    std::array<Vector3, 4> corners = GetLocalCorners();
    for (Vector3& c : corners) c = transform().TransformPoint(c);
    return corners;
}

void RectTransform::GetWorldCorners(Vector3* corners) const {
    const auto world = GetWorldCorners();
    std::copy(world.begin(), world.end(), corners);
}

Rect RectTransform::WorldRect() const {
    const auto c = GetWorldCorners();
    // Rotation or a negative scale can put any corner at an extreme, so all four are compared. A
    // 100 x 100 square turned by 45 degrees gives a box about 141 wide.
    float xMin = c[0].x, xMax = c[0].x, yMin = c[0].y, yMax = c[0].y;
    for (const Vector3& p : c) {
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    return Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

void RectTransform::Awake() {
    // The position waits until here because converting it needs the final anchors, pivot and
    // parent rectangle. Resetting it keeps a later call from undoing moves made since.
    if (_documentAnchoredPosition) {
        SetAnchoredPosition(*_documentAnchoredPosition);
        _documentAnchoredPosition.reset();
    }
}

void RectTransform::OnEnable() {
    MarkLayout();
}

void RectTransform::OnDisable() {
    if (!gameObject().destroyQueued()) {
        MarkLayout();
        return;
    }
    // Going away: only a parent that stays needs a new layout.
    RectTransform* parent = parentRect();
    // When the parent is queued for destruction as well, nothing is marked here.
    if (parent && !parent->gameObject().destroyQueued()) LayoutRebuilder::MarkLayoutForRebuild(*parent);
}

void RectTransform::MarkLayout() {
    LayoutRebuilder::MarkLayoutForRebuild(*this);
}

void RectTransform::Describe(Fields<RectTransform>& f) {
    f.Field("anchorMin", &RectTransform::_anchorMin);
    f.Field("anchorMax", &RectTransform::_anchorMax);
    f.Field("pivot", &RectTransform::_pivot);
    f.Field("sizeDelta", &RectTransform::_sizeDelta);
    // Bound to the pending value and not to the Transform, so loading the field moves nothing
    // until Awake.
    f.Field("anchoredPosition", &RectTransform::_documentAnchoredPosition);
}

GameObject& CreateUiObject(std::string name, Transform* parent) {
    GameObject& object = GameObject::Create(std::move(name), parent);
    object.SetLayer(LayerMask::NameToLayer("UI"));
    RectTransform& rect = RectTransform::Ensure(object);
    // Needed even for zero: local position 0 is the parent's pivot, not the anchors. Under a 600 x
    // 400 parent with pivot (0, 0), the default centre anchors call for local position (300, 200).
    rect.SetAnchoredPosition(Vector2::zero());
    return object;
}

GameObject& CreateUiObject(std::string name, GameObject& parent) {
    return CreateUiObject(std::move(name), &parent.transform());
}

// Testing in local space turns a rotated or scaled rectangle into a plain axis-aligned one. The
// edges count as inside, so two touching rectangles both contain a point on their shared edge.
bool RectTransformUtility::RectangleContainsWorldPoint(const RectTransform& rect, Vector2 point) {
    const Vector3 local =
        rect.transform().InverseTransformPoint(Vector3(point.x, point.y, rect.position().z));
    const Rect r = rect.rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Vector2 RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                                 Vector2 screenPoint) {
    // Pixels are taken as world units. The result is relative to the pivot: for an unrotated,
    // unscaled rectangle with its pivot at (540, 960), pixel (550, 960) gives (10, 0).
    const Vector3 local =
        rect.transform().InverseTransformPoint(Vector3(screenPoint.x, screenPoint.y, rect.position().z));
    return {local.x, local.y};
}

}  // namespace engine
