// RectTransform: the rectangle of an interface object, kept beside the object's Transform.
//
// Rules it keeps:
// - The Transform's local position is the truth for where the object is (tweens and code move it);
//   the anchored position is derived from it: localPosition.xy = reference point + anchoredPosition,
//   the reference point being the anchor rectangle in the parent's rectangle, interpolated by the
//   pivot. Setting the anchored position moves the Transform.
// - Size: sizeDelta is the size beyond the anchor rectangle; with both anchors on one point it is the
//   size itself. rect() is in local space: (-pivot * size, size).
// - Changing a rectangle (size, anchors, pivot) keeps its own anchored position and the anchored
//   positions of its children, whose reference points move with it, as nested rectangles stretch.
// - An object whose parent has no RectTransform measures against an empty rectangle at the parent's
//   origin (a root canvas sets its own size, see canvas.h).
// - GetWorldCorners: bottom-left, top-left, top-right, bottom-right (clockwise from bottom-left).
// - A change of size, anchors or pivot, and enabling or disabling the object, marks the enclosing
//   layout for a rebuild (layout_rebuilder.h).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/serial/json_model.h"

namespace engine {

class RectTransform final : public Component {
  public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    RectTransform() = default;
    RectTransform(const RectTransform& other);

    // The object's RectTransform, or null.
    static RectTransform* Of(const GameObject& object) { return object.GetComponent<RectTransform>(); }
    // The object's RectTransform, added when it has none.
    static RectTransform& Ensure(GameObject& object);

    Vector2 anchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vector2 anchor);
    Vector2 anchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vector2 anchor);
    // Both anchors at once (one layout change instead of two).
    void SetAnchors(Vector2 min, Vector2 max);
    Vector2 pivot() const { return _pivot; }
    void SetPivot(Vector2 pivot);
    Vector2 sizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vector2 sizeDelta);

    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 position);

    // Lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 offset);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 offset);

    Rect rect() const;
    // Makes the rectangle `size` long along `axis` whatever its anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The Transform's pose, here for convenience.
    Vector3 localPosition() const;
    void SetLocalPosition(Vector3 position);
    Vector3 localScale() const;
    void SetLocalScale(Vector3 scale);
    // Rotation about Z in degrees (the only rotation interface objects use).
    float localRotationZ() const;
    void SetLocalRotationZ(float degrees);
    Vector3 position() const;

    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;
    // Fills four corners (a caller-owned array), as scripts written against corner arrays expect.
    void GetWorldCorners(Vector3* corners) const;
    // The axis-aligned world rectangle around the four corners.
    Rect WorldRect() const;

    // The parent's RectTransform, or null.
    RectTransform* parentRect() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(Fields<RectTransform>& f);

  private:
    struct Geometry {
        Vector2 anchorMin, anchorMax, pivot, sizeDelta;
    };
    Geometry CurrentGeometry() const { return {_anchorMin, _anchorMax, _pivot, _sizeDelta}; }
    // The rectangle this one measures its anchors against, in the parent's local space.
    Rect ParentRect() const;
    static Vector2 ReferencePoint(const Geometry& g, const Rect& parent);
    static Rect RectOf(const Geometry& g, const Rect& parent);
    void ChangeGeometry(const Geometry& next);
    void ParentRectChanged(const Rect& before, const Rect& after);
    void MarkLayout();

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _sizeDelta{100.0f, 100.0f};
    // Set by a document; applied once the fields of the whole document are in.
    std::optional<Vector2> _documentAnchoredPosition;
};

// A new interface object under `parent` (null: the root of the active scene): layer "UI", a
// RectTransform at anchored position 0.
GameObject& CreateUiObject(std::string name, Transform* parent = nullptr);
GameObject& CreateUiObject(std::string name, GameObject& parent);

struct RectTransformUtility {
    // Whether the world point lies inside the rectangle (its rotation and scale taken into account).
    static bool RectangleContainsWorldPoint(const RectTransform& rect, Vector2 point);
    // Screen point (pixels, origin bottom-left) to the rectangle's local space, for overlay canvases.
    static Vector2 ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint);
};

}  // namespace engine
