/*
 * World poses are not stored: each read walks the parent chain and combines the local values found
 * there. World-space setters do the reverse, turning the wanted pose into the parent's space and
 * passing it to a local setter. Local setters end in MarkChanged, which flags the whole subtree.
 * The hierarchy itself lives in the GameObjects' _parent and _children, so the tree methods read
 * those, and SetParent changes them through Lifecycle::Reparent.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime_internal.h"

namespace engine {

using detail::Lifecycle;

namespace {

// A zero scale has no inverse; such an axis maps everything to 0 rather than to infinity.
float SafeInverse(float v) {
    return v == 0.0f ? 0.0f : 1.0f / v;
}

// Divides per axis, with zero axes giving 0: (4, 6, 8) by (2, 0, 4) becomes (2, 0, 2).
Vector3 InverseScale(Vector3 v, Vector3 scale) {
    return {v.x * SafeInverse(scale.x), v.y * SafeInverse(scale.y), v.z * SafeInverse(scale.z)};
}

}  // namespace

// Recurses through the whole subtree, so one setter call costs time in proportion to the number of
// descendants. Ancestors are not marked, because their pose does not depend on this one.
void Transform::MarkChanged() {
    hasChanged = true;
    ++_poseVersion;
    for (const auto& child : gameObject()._children) child->transform().MarkChanged();
}

void Transform::SetLocalPosition(Vector3 position) {
    _localPosition = position;
    MarkChanged();
}

void Transform::SetLocalRotation(Quaternion rotation) {
    _localRotation = rotation.normalized();
    MarkChanged();
}

void Transform::SetLocalScale(Vector3 scale) {
    _localScale = scale;
    MarkChanged();
}

// Writes both values before a single mark, so _poseVersion moves by one instead of two and the
// subtree is walked once.
void Transform::SetLocalPositionAndRotation(Vector3 position, Quaternion rotation) {
    _localPosition = position;
    _localRotation = rotation.normalized();
    MarkChanged();
}

// The local position is already in the parent's space, so the conversion starts at the parent;
// this transform's own rotation and scale must not be applied to it.
Vector3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(Vector3 position) {
    const Transform* p = parent();
    SetLocalPosition(p ? p->InverseTransformPoint(position) : position);
}

// Parents multiply from the left: for root R, parent P and this L the result is R * P * L.
Quaternion Transform::rotation() const {
    Quaternion q = _localRotation;
    for (const Transform* p = parent(); p; p = p->parent()) q = p->_localRotation * q;
    return q;
}

// Solves parentWorld * local = rotation for local. Under a parent turned 90 degrees about Y,
// asking for identity stores -90 degrees about Y.
void Transform::SetRotation(Quaternion rotation) {
    const Transform* p = parent();
    SetLocalRotation(p ? Quaternion::Inverse(p->rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
    const Transform* p = parent();
    if (!p) {
        SetLocalPositionAndRotation(position, rotation);
        return;
    }
    SetLocalPositionAndRotation(p->InverseTransformPoint(position),
                                Quaternion::Inverse(p->rotation()) * rotation);
}

Vector3 Transform::lossyScale() const {
    Vector3 s = _localScale;
    for (const Transform* p = parent(); p; p = p->parent()) s = Vector3::Scale(s, p->_localScale);
    return s;
}

Vector3 Transform::TransformPoint(Vector3 point) const {
    for (const Transform* t = this; t; t = t->parent())
        point = t->_localRotation * Vector3::Scale(t->_localScale, point) + t->_localPosition;
    return point;
}

// Recursion undoes the outermost ancestor first, then each level undoes translation, rotation and
// scale, the exact reverse of TransformPoint. An axis with zero scale comes back as 0, so the
// round trip loses that coordinate.
Vector3 Transform::InverseTransformPoint(Vector3 point) const {
    const Transform* p = parent();
    if (p) point = p->InverseTransformPoint(point);
    return InverseScale(Quaternion::Inverse(_localRotation) * (point - _localPosition), _localScale);
}

Vector3 Transform::InverseTransformDirection(Vector3 direction) const {
    return Quaternion::Inverse(rotation()) * direction;
}

Vector3 Transform::TransformVector(Vector3 vector) const {
    for (const Transform* t = this; t; t = t->parent())
        vector = t->_localRotation * Vector3::Scale(t->_localScale, vector);
    return vector;
}

Vector3 Transform::InverseTransformVector(Vector3 vector) const {
    const Transform* p = parent();
    if (p) vector = p->InverseTransformVector(vector);
    return InverseScale(Quaternion::Inverse(_localRotation) * vector, _localScale);
}

// Each ancestor's matrix goes on the left, so a point meets this transform's TRS first and the
// root's last.
Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 m = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
    for (const Transform* p = parent(); p; p = p->parent())
        m = Matrix4x4::TRS(p->_localPosition, p->_localRotation, p->_localScale) * m;
    return m;
}

void Transform::Rotate(Vector3 eulers, Space relativeTo) {
    const Quaternion q = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self)
        SetLocalRotation(_localRotation * q);
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo) {
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    if (relativeTo == Space::Self)
        SetLocalRotation(_localRotation * q);
    else
        SetRotation(q * rotation());
}

// Turns the offset from the pivot and the orientation by the same q. Both arguments are computed
// from the old pose before the setter runs.
void Transform::RotateAround(Vector3 point, Vector3 axis, float angle) {
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

// Works on the world position, so a parent's scale does not stretch the step: moving by 1 under a
// parent scaled by 2 still moves 1 world unit.
void Transform::Translate(Vector3 translation, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    const Vector3 forward = worldPosition - position();
    // The limit applies to the squared length, so targets closer than about 1e-6 units are
    // ignored.
    if (forward.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(forward, worldUp));
}

Transform* Transform::parent() const {
    GameObject* p = gameObject()._parent;
    return p ? p->_transform : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject& self = gameObject();
    GameObject* target = newParent ? &newParent->gameObject() : nullptr;
    if (target == self._parent) return;
    // Walks up from the new parent; meeting this object there would close a loop, and the
    // parent-chain walks in this class would then never end. A null target skips the walk.
    for (GameObject* a = target; a; a = a->_parent)
        if (a == &self) {
            Log::Error("SetParent of '" + self.name() +
                       "': the new parent is the object itself or one of its children");
            return;
        }
    // The world pose must be read before Reparent, since afterwards parent() leads up the new
    // chain.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    Lifecycle::Reparent(self, target, -1);
    // Checked before any member is touched again, so nothing is written if the transform did not
    // survive the move.
    if (!Ref<Transform>(this)) return;
    if (worldPositionStays) {
        const Vector3 parentScale = newParent ? newParent->lossyScale() : Vector3::one();
        // A world scale of 2 under a parent scaled by 0.5 gives a local scale of 4. Fields are
        // written directly so that the one MarkChanged below covers them all.
        _localScale = InverseScale(worldScale, parentScale);
        _localRotation = newParent ? (Quaternion::Inverse(newParent->rotation()) * worldRotation).normalized()
                                   : worldRotation;
        _localPosition = newParent ? newParent->InverseTransformPoint(worldPosition) : worldPosition;
    }
    // Also needed when the local pose is kept, because the new parent gives it a different world
    // pose.
    MarkChanged();
}

Transform& Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    return const_cast<Transform&>(*t);
}

int Transform::childCount() const {
    return static_cast<int>(gameObject()._children.size());
}

Transform* Transform::GetChild(int index) const {
    const auto& children = gameObject()._children;
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) {
        Log::Error("GetChild(" + std::to_string(index) + ") on '" + name() + "': out of range (" +
                   std::to_string(children.size()) + " children)");
        return nullptr;
    }
    return children[index]->_transform;
}

// Follows one name per round: "a/b" looks for "a" here, then for "b" below it. The first matching
// sibling wins and there is no backtracking, so a second "a" holding the "b" is not tried. An
// empty path gives null, and a trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const auto& child : current->gameObject()._children)
            if (child->name() == part) {
                next = child->_transform;
                break;
            }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == &ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    auto& siblings = Lifecycle::SiblingsOf(gameObject());
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == &gameObject()) return static_cast<int>(i);
    return -1;
}

void Transform::SetSiblingIndex(int index) {
    auto& siblings = Lifecycle::SiblingsOf(gameObject());
    const int current = GetSiblingIndex();
    if (current < 0) return;
    const int last = static_cast<int>(siblings.size()) - 1;
    // Past the check above the list holds at least this object, so last is not negative and the
    // clamp range is valid.
    const int target = std::clamp(index, 0, last);
    if (target == current) return;
    // The owning pointer is moved out before its slot is erased, which keeps the object alive. The
    // target is the final index: moving A to 2 in [A, B, C] leaves [B, C], then gives [B, C, A].
    auto owned = std::move(siblings[current]);
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + target, std::move(owned));
}

void Transform::SetAsLastSibling() {
    // The size is one past the end; SetSiblingIndex clamps it to the last place.
    SetSiblingIndex(static_cast<int>(Lifecycle::SiblingsOf(gameObject()).size()));
}

void Transform::DetachChildren() {
    auto& children = gameObject()._children;
    while (!children.empty()) {
        Transform* child = children.front()->_transform;
        child->SetParent(nullptr, true);
        // If the same child is still in front, the detach did not happen, and going on would loop
        // forever.
        if (!children.empty() && children.front()->_transform == child) break;
    }
}

}  // namespace engine
