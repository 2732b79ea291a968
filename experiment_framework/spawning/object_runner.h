// Step components with two operations, up and down (scale, move, wait, show flags, activate, toggle),
// and the manager that steps one current position through parallel groups of them from the scene's
// buttons.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/scene_event.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/serial/type_registry.h"
#include "engine/tween/tween.h"

namespace lab::framework {

class FlagsParent;

class ObjectRunner : public engine::Component {
  public:
    virtual void RunUP() = 0;
    virtual void RunDown() = 0;
};

struct ObjectRunnerGroup {
    std::vector<engine::Ref<ObjectRunner>> objectRunners;

    static void Describe(engine::Fields<ObjectRunnerGroup>& f) {
        f.Field("objectRunners", &ObjectRunnerGroup::objectRunners);
    }
};

class ObjectRunnerManager : public engine::Component {
  public:
    std::vector<ObjectRunnerGroup> Runners;
    int currentScaledObjectIndex = 0;

    void Start() override;

    // Another position: down at the current one, up at the target. The current one again: a step
    // forward, or back from the last position.
    void ChangeScaledObject(int targetObjectIndex);

    static void Describe(engine::Fields<ObjectRunnerManager>& f);

  private:
    static void Run(ObjectRunnerGroup& group, int index, bool up);
};

// A new run replaces the one still running on the same runner, so quick steps never leave an
// earlier, longer tween to finish last.
class ObjectScaler : public ObjectRunner {
  public:
    engine::Vector3 scaleUpTarget;
    engine::Vector3 scaleDownTarget;
    float scaleUpDuration = 0.0f;
    float scaleDownDuration = 0.0f;

    void RunUP() override;
    void RunDown() override;
    // Down, and once down, up again.
    void RunDownUp();

    static void Describe(engine::Fields<ObjectScaler>& f);

  private:
    engine::Tween _run;
};

class ObjectTrasmitter : public ObjectRunner {
  public:
    engine::Ref<engine::Transform> primaryTransform;
    engine::Ref<engine::Transform> destinationTransform;
    float moveToDestinationDuration = 0.0f;
    float moveToPrimaryTransform = 0.0f;

    void RunUP() override;
    void RunDown() override;

    static void Describe(engine::Fields<ObjectTrasmitter>& f);

  private:
    void MoveTo(const engine::Ref<engine::Transform>& target, float duration);
    engine::Tween _run;
};

// Every call waits on its own: earlier waits keep running.
class ObjectWaiter : public ObjectRunner {
  public:
    float delayRunUp = 0.0f;
    float delayRunDown = 0.0f;
    engine::SceneEvent<> RunUpEvent;
    engine::SceneEvent<> RunDownEvent;

    void RunUP() override;
    void RunDown() override;

    static void Describe(engine::Fields<ObjectWaiter>& f);

  private:
    engine::Routine WaitThenInvoke(float delay, bool up);
};

class ObjectFlagActivator : public ObjectRunner {
  public:
    engine::Ref<FlagsParent> flagsParent;

    void RunUP() override;
    void RunDown() override;

    static void Describe(engine::Fields<ObjectFlagActivator>& f);
};

class ObjectActivator : public ObjectRunner {
  public:
    bool reverseMode = false;

    void RunUP() override;
    void RunDown() override;
    void Toggle(bool state);

    static void Describe(engine::Fields<ObjectActivator>& f);
};

class ObjectToggler : public ObjectRunner {
  public:
    void RunUP() override { ToggleActive(); }
    void RunDown() override { ToggleActive(); }
    void ToggleActive();

    static void Describe(engine::Fields<ObjectToggler>& f);
};

}  // namespace lab::framework
