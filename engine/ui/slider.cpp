/*
 * Turns pointer presses, drags and setter calls into one stored value, and moves the fill and
 * handle anchors to match. A pointer position becomes a 0 to 1 fraction in UpdateDrag, a range
 * value in SetNormalizedValue, then reaches Set, where range changes also end. Set clamps, stores,
 * redraws and notifies, in that order, so a listener reads a finished state. Loaded fields bypass
 * Set, which is why Awake clamps and redraws again.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/serial/binding.h"
#include "engine/serial/engine_codecs.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// The limits are sorted first because std::clamp needs lo <= hi, so a range of 10 down to 0 works
// too. NaN becomes the lower limit: it would pass through the clamp and never equal the stored
// value.
float Slider::ClampValue(float value) const {
    const float lo = std::min(_minValue, _maxValue);
    const float hi = std::max(_minValue, _maxValue);
    float v = std::isnan(value) ? lo : std::clamp(value, lo, hi);
    if (_wholeNumbers) v = std::round(v);
    return v;
}

void Slider::Set(float value, bool sendCallback) {
    const float next = ClampValue(value);
    if (_value == next) {
        // Redraws even when the value is unchanged, as a limit may have moved: 10 in 0 to 100 sits
        // at 0.1, but at 0.2 once the maximum is 50.
        UpdateVisuals();
        return;
    }
    _value = next;
    UpdateVisuals();
    if (sendCallback) onValueChanged.Invoke(_value);
}

void Slider::SetMinValue(float value) {
    if (_minValue == value) return;
    _minValue = value;
    // The new limit must be stored before this call, which clamps against it: a value of 3 becomes
    // 5 when the minimum rises to 5.
    Set(_value, true);
}

void Slider::SetMaxValue(float value) {
    if (_maxValue == value) return;
    _maxValue = value;
    Set(_value, true);
}

void Slider::SetWholeNumbers(bool whole) {
    if (_wholeNumbers == whole) return;
    _wholeNumbers = whole;
    Set(_value, true);
}

float Slider::normalizedValue() const {
    // Equal limits leave no span to divide by, so the position counts as 0.
    if (Mathf::Approximately(_minValue, _maxValue)) return 0.0f;
    return Mathf::InverseLerp(_minValue, _maxValue, _value);
}

void Slider::SetNormalizedValue(float value) {
    // With limits 0 and 10, 0.26 gives 2.6, which wholeNumbers then rounds to 3.
    SetValue(_minValue + (_maxValue - _minValue) * Mathf::Clamp01(value));
}

void Slider::SetDirection(Direction direction) {
    _direction = direction;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* rect) {
    _fillRect = rect;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
    _handleRect = rect;
    UpdateVisuals();
}

// At 0.25, a left-to-right fill spans x anchors 0 to 0.25 and a right-to-left one 0.75 to 1. The
// handle gets the same anchor twice on the slider's axis, so it marks a point there and stretches
// across the other axis.
void Slider::UpdateVisuals() {
    const int a = axis();
    const float n = normalizedValue();
    if (RectTransform* fill = _fillRect.Get()) {
        Vector2 min = Vector2::zero();
        Vector2 max = Vector2::one();
        if (reverseValue())
            min[a] = 1.0f - n;
        else
            max[a] = n;
        fill->SetAnchors(min, max);
    }
    if (RectTransform* handle = _handleRect.Get()) {
        Vector2 min = Vector2::zero();
        Vector2 max = Vector2::one();
        min[a] = max[a] = reverseValue() ? 1.0f - n : n;
        handle->SetAnchors(min, max);
    }
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
    RectTransform* container = nullptr;
    if (RectTransform* handle = _handleRect.Get()) container = handle->parentRect();
    if (!container)
        if (RectTransform* fill = _fillRect.Get()) container = fill->parentRect();
    if (!container) container = RectTransform::Of(gameObject());
    if (!container) return;
    const Rect r = container->rect();
    const int a = axis();
    // A container without length along the axis would make the division below meaningless.
    if (r.size()[a] <= 0) return;
    const Vector2 local =
        RectTransformUtility::ScreenPointToLocalPointInRectangle(*container, eventData.position);
    // With a left edge at -200 and a width of 400, a local x of 100 gives 300 / 400 = 0.75.
    float n = Mathf::Clamp01((local[a] - r.min()[a]) / r.size()[a]);
    // Mirrors the flip in UpdateVisuals, so the handle lands under the pointer.
    if (reverseValue()) n = 1.0f - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (!IsActive() || !IsInteractable() || eventData.button != PointerEventData::InputButton::Left) return;
    UpdateDrag(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (!IsActive() || !IsInteractable() || eventData.button != PointerEventData::InputButton::Left) return;
    UpdateDrag(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
    eventData.useDragThreshold = false;
}

void Slider::Awake() {
    Selectable::Awake();
    // Clamps without raising onValueChanged, since waking is not a change of value.
    _value = ClampValue(_value);
    UpdateVisuals();
}

void Slider::Describe(Fields<Slider>& f) {
    f.Base<Selectable>();
    f.Field("minValue", &Slider::_minValue);
    f.Field("maxValue", &Slider::_maxValue);
    f.Field("wholeNumbers", &Slider::_wholeNumbers);
    f.Field("value", &Slider::_value);
    f.Field("direction", &Slider::_direction);
    f.Field("fillRect", &Slider::_fillRect);
    f.Field("handleRect", &Slider::_handleRect);
    f.Field("onValueChanged", &Slider::onValueChanged);
    f.Operation("SetValue", &Slider::SetValue);
    f.Operation("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
    f.Operation("SetMaxValue", &Slider::SetMaxValue);
    f.Operation("SetMinValue", &Slider::SetMinValue);
}

void Describe(EnumValues<Slider::Direction>& values) {
    values.Value("LeftToRight", Slider::Direction::LeftToRight)
        .Value("RightToLeft", Slider::Direction::RightToLeft)
        .Value("BottomToTop", Slider::Direction::BottomToTop)
        .Value("TopToBottom", Slider::Direction::TopToBottom);
}

void Slider::OnAfterInstantiate(const CloneMap& map) {
    Selectable::OnAfterInstantiate(map);
    map.Remap(_fillRect);
    map.Remap(_handleRect);
}

}  // namespace engine
