// ScrollRect: a scroll view moving its content rectangle behind a viewport.
//
// Rules it keeps:
// - Positions are measured in the viewport's space (the ScrollRect's own rectangle when no viewport
//   is set). Normalized positions run 0..1 over the hidden length: horizontal 0 = content's left edge
//   at the viewport's left, vertical 1 = content's top at the viewport's top, 0 = its bottom at the
//   bottom. Setting one moves the content at once and stops movement along that axis; reading one
//   reflects where the content is, however it got there.
// - A drag moves the content with the pointer (past the edges with rubber-band resistance when
//   Elastic, not at all past them when Clamped). Begin-, drag and end-drag events are delivered to the
//   scroll view and every other handler component on its object.
// - Every LateUpdate, on unscaled time: out of bounds and Elastic, the content springs back (smooth
//   damp with time elasticity, 0.1 s); otherwise with inertia the velocity decays by decelerationRate
//   (0.135) per second and stops under 1 unit per second, so a fling always ends. While dragging, the
//   velocity follows the content's movement.
// - onValueChanged(normalizedPosition) is raised in LateUpdate when the content or the bounds moved.
#pragma once

#include "engine/core/scene_event.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/serial/json_model.h"
#include "engine/ui/event_system.h"

namespace engine {

class RectTransform;

class ScrollRect final : public Component,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    ScrollRect() = default;
    ScrollRect(const ScrollRect& other);

    RectTransform* content() const { return _content.Get(); }
    void SetContent(RectTransform* content) { _content = content; }
    RectTransform* viewport() const { return _viewport.Get(); }
    void SetViewport(RectTransform* viewport) { _viewport = viewport; }
    // The viewport, else the scroll view's own rectangle.
    RectTransform* viewRect() const;

    bool horizontal() const { return _horizontal; }
    void SetHorizontal(bool on) { _horizontal = on; }
    bool vertical() const { return _vertical; }
    void SetVertical(bool on) { _vertical = on; }
    MovementType movementType() const { return _movementType; }
    void SetMovementType(MovementType type) { _movementType = type; }
    float elasticity() const { return _elasticity; }
    void SetElasticity(float seconds) { _elasticity = seconds; }
    bool inertia() const { return _inertia; }
    void SetInertia(bool on) { _inertia = on; }
    float decelerationRate() const { return _decelerationRate; }
    void SetDecelerationRate(float rate) { _decelerationRate = rate; }
    float scrollSensitivity() const { return _scrollSensitivity; }
    void SetScrollSensitivity(float sensitivity) { _scrollSensitivity = sensitivity; }

    Vector2 velocity() const { return _velocity; }
    void SetVelocity(Vector2 velocity) { _velocity = velocity; }
    void StopMovement() { _velocity = Vector2::zero(); }
    bool isDragging() const { return _dragging; }

    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 position);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float position) { SetNormalizedPosition(position, 0); }
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float position) { SetNormalizedPosition(position, 1); }

    SceneEvent<Vector2> onValueChanged;

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnAfterInstantiate(const CloneMap& map) override;

    static void Describe(Fields<ScrollRect>& f);

  private:
    void UpdateBounds();
    Rect ContentBounds() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalizedPosition(float value, int axis);
    float NormalizedOn(int axis);
    void UpdatePrevData();
    static float RubberDelta(float overStretching, float viewSize);

    Ref<RectTransform> _content;
    Ref<RectTransform> _viewport;
    bool _horizontal = true;
    bool _vertical = true;
    MovementType _movementType = MovementType::Elastic;
    float _elasticity = 0.1f;
    bool _inertia = true;
    float _decelerationRate = 0.135f;
    float _scrollSensitivity = 1.0f;

    Vector2 _velocity;
    bool _dragging = false;
    bool _scrolling = false;
    Vector2 _pointerStartLocalCursor;
    Vector2 _contentStartPosition;
    Rect _viewBounds;
    Rect _contentBounds;
    Rect _prevViewBounds;
    Rect _prevContentBounds;
    Vector2 _prevPosition;
    bool _hasPrev = false;
};

void Describe(EnumValues<ScrollRect::MovementType>& values);

}  // namespace engine
