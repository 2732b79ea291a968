// Transform: an object's local pose and its place in the hierarchy.
//
// Rules it keeps:
// - Stored: local position, local rotation, local scale. World pose is derived through the parent
//   chain (full TRS), so a parent's change is seen at once by its children.
// - lossyScale is the component-wise product of local scales up the chain (rotation skew ignored).
// - Euler angles follow engine/math: degrees, q = qy * qx * qz, read back in [0, 360).
// - Sibling order is insertion order unless changed; a new child goes last.
// - hasChanged is set on the transform and all its descendants whenever their world pose may have
//   changed; readers (physics) clear it.
// - poseVersion moves on with every such mark and is never cleared, so several readers can each
//   tell whether anything moved since they last looked without comparing poses.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/object.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

enum class Space { Self, World };

class Transform final : public Component {
  public:
    Transform() = default;
    Transform(const Transform& other) = default;

    Vector3 localPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 position);
    Quaternion localRotation() const { return _localRotation; }
    void SetLocalRotation(Quaternion rotation);
    Vector3 localScale() const { return _localScale; }
    void SetLocalScale(Vector3 scale);
    void SetLocalPositionAndRotation(Vector3 position, Quaternion rotation);

    Vector3 position() const;
    void SetPosition(Vector3 position);
    Quaternion rotation() const;
    void SetRotation(Quaternion rotation);
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);

    Vector3 localEulerAngles() const { return _localRotation.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 euler) { SetLocalRotation(Quaternion::Euler(euler)); }
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 euler) { SetRotation(Quaternion::Euler(euler)); }

    Vector3 lossyScale() const;

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }

    // Points: full TRS. Directions: rotation only. Vectors: rotation and scale.
    Vector3 TransformPoint(Vector3 point) const;
    Vector3 InverseTransformPoint(Vector3 point) const;
    Vector3 TransformDirection(Vector3 direction) const { return rotation() * direction; }
    Vector3 InverseTransformDirection(Vector3 direction) const;
    Vector3 TransformVector(Vector3 vector) const;
    Vector3 InverseTransformVector(Vector3 vector) const;
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    // Self: about the object's own axes (localRotation * q). World: about the world axes.
    void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
    void Rotate(float x, float y, float z, Space relativeTo = Space::Self) {
        Rotate(Vector3(x, y, z), relativeTo);
    }
    void Rotate(Vector3 axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float angle);
    // Self: along the object's own axes (unscaled); World: along the world axes.
    void Translate(Vector3 translation, Space relativeTo = Space::Self);
    // Turns forward toward the point; nothing happens when the point is the object's own position.
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) {
        LookAt(target.position(), worldUp);
    }

    Transform* parent() const;
    // Refused with an error line when `parent` is this transform or one of its descendants.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root() const;
    int childCount() const;
    // Null (with an error line) when out of range.
    Transform* GetChild(int index) const;
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view name) const;
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    bool hasChanged = true;
    std::uint32_t poseVersion() const { return _poseVersion; }

  private:
    friend struct detail::Lifecycle;
    void MarkChanged();

    Vector3 _localPosition;
    Quaternion _localRotation;
    Vector3 _localScale = Vector3::one();
    std::uint32_t _poseVersion = 0;
};

}  // namespace engine
