// Slider: a value in [minValue, maxValue], dragged by the pointer or set by code.
//
// Rules it keeps:
// - value is clamped to the range, and rounded to the nearest whole number with wholeNumbers.
//   onValueChanged is raised only when the stored value changes; SetValueWithoutNotify never raises.
//   Changing the range re-clamps the value (raising when it changes).
// - fillRect and handleRect, when set, follow the normalised value (their anchors along the slider's
//   axis), as a person would see the bar fill.
// - A press or drag sets the value from the pointer's place along the handle's (else the fill's)
//   parent rectangle.
#pragma once

#include "engine/core/scene_event.h"
#include "engine/serial/json_model.h"
#include "engine/ui/selectable.h"

namespace engine {

class RectTransform;

class Slider final : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Slider() = default;
    Slider(const Slider&) = default;

    float minValue() const { return _minValue; }
    void SetMinValue(float value);
    float maxValue() const { return _maxValue; }
    void SetMaxValue(float value);
    bool wholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool whole);
    float value() const { return _value; }
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float value);
    Direction direction() const { return _direction; }
    void SetDirection(Direction direction);
    RectTransform* fillRect() const { return _fillRect.Get(); }
    void SetFillRect(RectTransform* rect);
    RectTransform* handleRect() const { return _handleRect.Get(); }
    void SetHandleRect(RectTransform* rect);

    SceneEvent<float> onValueChanged;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void Awake() override;
    void OnAfterInstantiate(const CloneMap& map) override;

    static void Describe(Fields<Slider>& f);

  private:
    float ClampValue(float value) const;
    void Set(float value, bool sendCallback);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& eventData);
    bool reverseValue() const {
        return _direction == Direction::RightToLeft || _direction == Direction::TopToBottom;
    }
    int axis() const {
        return _direction == Direction::LeftToRight || _direction == Direction::RightToLeft ? 0 : 1;
    }

    float _minValue = 0.0f;
    float _maxValue = 1.0f;
    bool _wholeNumbers = false;
    float _value = 0.0f;
    Direction _direction = Direction::LeftToRight;
    Ref<RectTransform> _fillRect;
    Ref<RectTransform> _handleRect;
};

void Describe(EnumValues<Slider::Direction>& values);

}  // namespace engine
