// Small motion components the screens place on their objects: a drift that reacts to the
// pointer, a blink, a number that counts towards its target, and a pulsing scale. No code calls
// them; templates set them up and bind SetTarget.
#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/serial/type_registry.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"

namespace lab {

// Drifts at random around a recorded position, and holds still, slightly enlarged, while the
// pointer rests on it.
class HoveringMove : public engine::Component,
                     public engine::IPointerEnterHandler,
                     public engine::IPointerExitHandler {
  public:
    static constexpr float kRecordDelay = 0.5f;
    // Must stay longer than kRecordDelay, because the first drift needs startPos.
    static constexpr float kDriftDelay = 1.0f;
    static constexpr float kHoverScale = 1.2f;
    static constexpr float kHoverSeconds = 0.2f;

    // The largest offset on each axis, so at 10 a corner target lies about 14 units from startPos.
    float moveRange = 10.0f;
    float minDuration = 1.0f;
    float maxDuration = 1.5f;
    engine::Vector3 startPos;
    engine::Tweener hoverTween;

    void Start() override;
    void OnDestroy() override;
    void OnPointerEnter(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;

    static void Describe(engine::Fields<HoveringMove>& f);

  private:
    void RecordStart();
    void Drift();
    // Separate from hoverTween, so the element can grow while its drift is paused.
    engine::Tweener _scale;
    bool _hovered = false;
};

// Shows and hides a target in turn, for as long as the component is enabled.
class ObjectBlinker : public engine::Component {
  public:
    engine::Ref<engine::GameObject> targetObject;
    float activeDuration = 2.0f;
    float inactiveDuration = 1.0f;
    bool startActive = true;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(engine::Fields<ObjectBlinker>& f);

  private:
    engine::Routine Blink();
    void Show(bool shown);
    engine::RoutineHandle _blink;
};

// Eases a displayed whole number towards its target, frame by frame.
class AnimatedNumberText : public engine::Component {
  public:
    engine::Ref<engine::TextMesh> numberText;
    // Times the frame's seconds, this is the share of the remaining gap closed in that frame. At 0
    // the number holds unless it is within 0.1 of the target.
    float speed = 0.0f;
    float targetNumber = 0.0f;
    // Kept as a float, so the fractions cut from the text still count in the next frame.
    float currentNumber = 0.0f;

    void SetTarget(float target);
    void Update() override;

    static void Describe(engine::Fields<AnimatedNumberText>& f);
};

class AnimateScaling : public engine::Component {
  public:
    // The length of one loop in seconds, not a factor on the speed of time.
    float timeScale = 1.0f;
    float scale = 1.2f;
    engine::LoopType loopType = engine::LoopType::Restart;

    void Start() override;

    static void Describe(engine::Fields<AnimateScaling>& f);
};

}  // namespace lab
