/*
 * Moves a content rectangle behind a view in answer to drags, the wheel, normalized positions and
 * its own velocity. UpdateBounds caches both rectangles in the view's space; CalculateOffset reads
 * that cache to find the gap a planned move would leave, so the cache must be fresh before each
 * call. Drag and wheel handlers place the content at once. LateUpdate then takes velocity from a
 * drag, or applies spring and inertia when there is none, and raises onValueChanged when something
 * differs from the last snapshot.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/serial/binding.h"
#include "engine/serial/engine_codecs.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// Callers run this before UpdateBounds: with a rebuild still pending, the content could have its
// old size and the hidden length would be wrong.
void EnsureLayoutHasRebuilt() {
    if (LayoutRebuilder::HasPending()) LayoutRebuilder::RebuildPending();
}

}  // namespace

// Copies the settings and onValueChanged but no motion state, so a copy starts undragged, at rest
// and without a snapshot. A new setting has to be added to this list by hand, or copies fall back
// to its default.
ScrollRect::ScrollRect(const ScrollRect& other)
    : Component(other),
      IInitializePotentialDragHandler(other),
      IBeginDragHandler(other),
      IDragHandler(other),
      IEndDragHandler(other),
      IScrollHandler(other),
      onValueChanged(other.onValueChanged),
      _content(other._content),
      _viewport(other._viewport),
      _horizontal(other._horizontal),
      _vertical(other._vertical),
      _movementType(other._movementType),
      _elasticity(other._elasticity),
      _inertia(other._inertia),
      _decelerationRate(other._decelerationRate),
      _scrollSensitivity(other._scrollSensitivity) {}

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* view = _viewport.Get()) return view;
    return RectTransform::Of(gameObject());
}

// Boxes the corners in the view's space, so scaled or rotated content is measured by the area it
// covers. Empty when either rectangle is missing.
Rect ScrollRect::ContentBounds() const {
    RectTransform* view = viewRect();
    RectTransform* content = _content.Get();
    if (!view || !content) return {};
    const auto corners = content->GetWorldCorners();
    Vector3 p = view->transform().InverseTransformPoint(corners[0]);
    float xMin = p.x, xMax = p.x, yMin = p.y, yMax = p.y;
    for (const Vector3& c : corners) {
        p = view->transform().InverseTransformPoint(c);
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    return Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

void ScrollRect::UpdateBounds() {
    RectTransform* view = viewRect();
    _viewBounds = view ? view->rect() : Rect();
    _contentBounds = ContentBounds();
    RectTransform* content = _content.Get();
    if (!content) return;
    // Content smaller than the view counts as the view's size, placed by its pivot.
    Vector2 size = _contentBounds.size();
    Vector2 centre = _contentBounds.center();
    const Vector2 excess = _viewBounds.size() - size;
    const Vector2 pivot = content->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        if (excess[axis] > 0) {
            // Shifts the centre so that the pivot's side stays put while the size grows. Content
            // 600 high in a 1000 view has an excess of 400; with pivot 1 the centre drops by 200
            // and the half height grows from 300 to 500, so the top edge does not move.
            centre[axis] -= excess[axis] * (pivot[axis] - 0.5f);
            size[axis] = _viewBounds.size()[axis];
        }
    }
    _contentBounds = Rect(centre - size * 0.5f, size);
}

// Gives the correction that closes the gap left once the content has moved by `delta`; zero on a
// switched-off axis. With the view at 0..1000 and the content at -1500..1000, a delta.y of -300
// puts the top at 700 and returns +300. UpdateBounds makes the content at least as big as the
// view, so gaps at both ends do not arise together.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (_movementType == MovementType::Unrestricted) return offset;
    Vector2 min = _contentBounds.min() + delta;
    Vector2 max = _contentBounds.max() + delta;
    if (_horizontal) {
        const float maxOffset = _viewBounds.xMax() - max.x;
        const float minOffset = _viewBounds.xMin() - min.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (_vertical) {
        const float maxOffset = _viewBounds.yMax() - max.y;
        const float minOffset = _viewBounds.yMin() - min.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

// Damps an overshoot, keeping its sign; the result approaches viewSize ever more slowly. For 300
// in a 1000 view, 300 * 0.55 / 1000 + 1 = 1.165, and (1 - 1 / 1.165) * 1000 is about 142.
float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* content = _content.Get();
    if (!content) return;
    const Vector2 current = content->anchoredPosition();
    // A switched-off axis keeps its coordinate here, so callers may work out both axes without
    // checking the flags.
    if (!_horizontal) position.x = current.x;
    if (!_vertical) position.y = current.y;
    if (position == current) return;
    content->SetAnchoredPosition(position);
    UpdateBounds();
}

float ScrollRect::NormalizedOn(int axis) {
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float contentSize = _contentBounds.size()[axis];
    const float viewSize = _viewBounds.size()[axis];
    // Without a hidden length the division below would be by zero or nearly so; the answer then
    // only tells whether the content starts before the view's minimum edge.
    if (contentSize <= viewSize || Mathf::Approximately(contentSize, viewSize))
        return _viewBounds.min()[axis] > _contentBounds.min()[axis] ? 1.0f : 0.0f;
    return (_viewBounds.min()[axis] - _contentBounds.min()[axis]) / (contentSize - viewSize);
}

float ScrollRect::horizontalNormalizedPosition() {
    return NormalizedOn(0);
}

float ScrollRect::verticalNormalizedPosition() {
    return NormalizedOn(1);
}

Vector2 ScrollRect::normalizedPosition() {
    return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
    SetNormalizedPosition(position.x, 0);
    SetNormalizedPosition(position.y, 1);
}

// Shifts the content by the distance between its minimum edge and where that edge belongs. With
// 1500 hidden, the view's minimum at 0 and a value of 0.8, the edge belongs at -1200; from -1500
// that is a move of +300. `value` is not clamped, so one outside 0..1 places the content past an
// edge.
void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* content = _content.Get();
    if (!content) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float hiddenLength = _contentBounds.size()[axis] - _viewBounds.size()[axis];
    const float contentBoundsMinPosition = _viewBounds.min()[axis] - value * hiddenLength;
    Vector3 local = content->localPosition();
    const float target = local[axis] + contentBoundsMinPosition - _contentBounds.min()[axis];
    if (std::fabs(local[axis] - target) > 0.01f) {
        local[axis] = target;
        content->SetLocalPosition(local);
        _velocity[axis] = 0;
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    _velocity = Vector2::zero();
}

// Stores where the pointer and the content started. OnDrag works from these two points and not
// from the previous event, so clamping or resistance in one event does not build up in the next.
void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left || !isActiveAndEnabled()) return;
    RectTransform* view = viewRect();
    RectTransform* content = _content.Get();
    if (!view || !content) return;
    UpdateBounds();
    _pointerStartLocalCursor =
        RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, eventData.position);
    _contentStartPosition = content->anchoredPosition();
    _dragging = true;
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    _dragging = false;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (!_dragging || eventData.button != PointerEventData::InputButton::Left || !isActiveAndEnabled())
        return;
    RectTransform* view = viewRect();
    RectTransform* content = _content.Get();
    if (!view || !content) return;
    const Vector2 localCursor =
        RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, eventData.position);
    UpdateBounds();
    Vector2 position = _contentStartPosition + (localCursor - _pointerStartLocalCursor);
    const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    position += offset;
    // Adding the offset has put the content back at the edge; Elastic then lets part of the
    // overshoot through. Dragged to -300 with an offset of +300, it goes to 0 and then to about
    // -142 in a 1000 view.
    if (_movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, _viewBounds.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, _viewBounds.height);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
    RectTransform* content = _content.Get();
    if (!isActiveAndEnabled() || !content) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector2 delta = eventData.scrollDelta;
    // Wheel up shows what is above: the content moves down.
    delta.y *= -1;
    // On a single-axis view the larger component drives that axis: with only vertical on, (3, -1)
    // becomes (0, 3), so a sideways wheel still scrolls.
    if (_vertical && !_horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (_horizontal && !_vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    if (_dragging) _scrolling = true;
    Vector2 position = content->anchoredPosition() + delta * _scrollSensitivity;
    if (_movementType == MovementType::Clamped)
        position += CalculateOffset(position - content->anchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::UpdatePrevData() {
    RectTransform* content = _content.Get();
    _prevPosition = content ? content->anchoredPosition() : Vector2::zero();
    _prevViewBounds = _viewBounds;
    _prevContentBounds = _contentBounds;
    _hasPrev = true;
}

void ScrollRect::LateUpdate() {
    RectTransform* content = _content.Get();
    if (!content) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float deltaTime = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset(Vector2::zero());
    // No motion when no time has passed, which also keeps the drag velocity below from dividing by
    // zero; changes are still reported.
    if (deltaTime > 0.0f) {
        if (!_dragging && (offset != Vector2::zero() || _velocity != Vector2::zero())) {
            Vector2 position = content->anchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                // The axes choose separately, so one may spring while the other glides. The
                // target, current + offset, is the edge itself, and SmoothDamp carries on from the
                // fling's velocity.
                if (_movementType == MovementType::Elastic && offset[axis] != 0) {
                    float speed = _velocity[axis];
                    const float smoothTime = _scrolling ? _elasticity * 3.0f : _elasticity;
                    const float current = content->anchoredPosition()[axis];
                    position[axis] = Mathf::SmoothDamp(current, current + offset[axis], speed, smoothTime,
                                                       Mathf::Infinity, deltaTime);
                    if (std::fabs(speed) < 1) speed = 0;
                    _velocity[axis] = speed;
                } else if (_inertia) {
                    // Raising to deltaTime makes the decay independent of the frame rate: at 0.135
                    // a speed of 1200 falls to 162 after one second, however many frames that
                    // takes.
                    _velocity[axis] *= std::pow(_decelerationRate, deltaTime);
                    if (std::fabs(_velocity[axis]) < 1) _velocity[axis] = 0;
                    position[axis] += _velocity[axis] * deltaTime;
                } else {
                    _velocity[axis] = 0;
                }
            }
            if (_movementType == MovementType::Clamped)
                position += CalculateOffset(position - content->anchoredPosition());
            SetContentAnchoredPosition(position);
        }
        if (_dragging && _inertia) {
            // _prevPosition is still the last snapshot, so this must come before UpdatePrevData.
            // The blend evens out jerky moves: 10 units in 0.02 s is a speed of 500, and a weight
            // of 0.2 takes a velocity of 0 to 100.
            const Vector2 newVelocity = (content->anchoredPosition() - _prevPosition) / deltaTime;
            _velocity = Vector2::Lerp(_velocity, newVelocity, deltaTime * 10);
        }
    }
    if (!_hasPrev || _viewBounds != _prevViewBounds || _contentBounds != _prevContentBounds ||
        content->anchoredPosition() != _prevPosition) {
        // The first pass after enabling only records a snapshot. Later passes record it before the
        // listeners run, so content moved by a listener still differs at the next LateUpdate and
        // is reported then.
        const bool first = !_hasPrev;
        UpdatePrevData();
        if (!first) onValueChanged.Invoke(normalizedPosition());
    }
    _scrolling = false;
}

void ScrollRect::OnEnable() {
    _hasPrev = false;
}

// Clearing _dragging makes OnDrag ignore the rest of a gesture under way, even after enabling
// again.
void ScrollRect::OnDisable() {
    _dragging = false;
    _scrolling = false;
    _velocity = Vector2::zero();
}

void ScrollRect::Describe(Fields<ScrollRect>& f) {
    f.Field("content", &ScrollRect::_content);
    f.Field("viewport", &ScrollRect::_viewport);
    f.Field("horizontal", &ScrollRect::_horizontal);
    f.Field("vertical", &ScrollRect::_vertical);
    f.Field("movementType", &ScrollRect::_movementType);
    f.Field("elasticity", &ScrollRect::_elasticity);
    f.Field("inertia", &ScrollRect::_inertia);
    f.Field("decelerationRate", &ScrollRect::_decelerationRate);
    f.Field("scrollSensitivity", &ScrollRect::_scrollSensitivity);
    f.Field("onValueChanged", &ScrollRect::onValueChanged);
    f.Operation("StopMovement", &ScrollRect::StopMovement);
    f.Operation("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition);
    f.Operation("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition);
}

void Describe(EnumValues<ScrollRect::MovementType>& values) {
    values.Value("Unrestricted", ScrollRect::MovementType::Unrestricted)
        .Value("Elastic", ScrollRect::MovementType::Elastic)
        .Value("Clamped", ScrollRect::MovementType::Clamped);
}

// The copied references still name the source's objects; remapping them lets a cloned view scroll
// its own content.
void ScrollRect::OnAfterInstantiate(const CloneMap& map) {
    map.Remap(_content);
    map.Remap(_viewport);
}

}  // namespace engine
