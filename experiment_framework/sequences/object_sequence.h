// Scripted sequences of an experiment scene: a list of move, scale, rotate, activate and call steps
// run once when the scene starts, and the timeline player an experiment asks for over the bus.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/animation_curve.h"
#include "engine/render/playable_director.h"
#include "engine/serial/type_registry.h"

namespace lab::framework {

class ObjectSequence : public engine::Component {
  public:
    enum class ActionType : std::int32_t { Move = 0, Scale = 1, Rotate = 2, SetActive = 3, CallMethod = 4 };
    enum class ParamType : std::int32_t { None = 0, Int = 1, Float = 2, String = 3, Bool = 4 };

    struct Step {
        ActionType action = ActionType::Move;
        // Runs together with the step before instead of after it.
        bool runWithPrevious = false;
        float delay = 0.0f;
        float duration = 1.0f;
        engine::AnimationCurve curve = engine::AnimationCurve::Linear(0, 0, 1, 1);
        bool ensureActive = false;
        engine::Ref<engine::Transform> target;
        engine::Vector3 targetValue;
        bool activeState = true;
        engine::Ref<engine::Component> callComponent;
        std::string methodName;
        ParamType paramType = ParamType::None;
        int intVal = 0;
        float floatVal = 0.0f;
        std::string stringVal;
        bool boolVal = false;

        static void Describe(engine::Fields<Step>& f);
    };

    std::vector<Step> steps;

    void Start() override;

    static void Describe(engine::Fields<ObjectSequence>& f) { f.Field("steps", &ObjectSequence::steps); }

  private:
    engine::Routine Run();
    engine::Routine RunStep(std::size_t index);
    void Call(const Step& step) const;
};

class TimeLineManager : public engine::Component {
  public:
    void Awake() override { _director = GetComponent<engine::PlayableDirector>(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnPlayTimelineAsset(std::shared_ptr<engine::TimelineAsset> asset);

    static void Describe(engine::Fields<TimeLineManager>& f) { (void)f; }

  private:
    engine::Ref<engine::PlayableDirector> _director;
};

}  // namespace lab::framework
