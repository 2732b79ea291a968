// Destroying at once from inside the layer's own dispatches: whatever the callback destroys is
// deactivated and unreachable at once, while the memory stays until the frame's deferred-destroy
// step, so code further up the stack never runs on freed memory. Run under AddressSanitizer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/dispatcher.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_event.h"

namespace engine {
namespace {

// Shared record of one test round: lines holds what the callbacks logged, in order, and freed
// counts destructor runs. Keeping the two apart lets a test tell an object that is merely
// unreachable from one whose memory is gone.
struct Journal {
    std::vector<std::string> lines;
    int freed = 0;
};

Journal& Log() {
    static Journal journal;
    return journal;
}

// Subscribes in OnEnable and leaves in OnDisable, the way every widget and screen does.
struct Listener final : Component {
    MulticastDelegate<int>* hub = nullptr;
    SceneEvent<int>* event = nullptr;
    std::string label;
    std::function<void()> onRaise;

    // The destructor, not OnDisable or OnDestroy, does the counting, so freed stays at 0 for a
    // listener that was destroyed but whose memory is still kept.
    ~Listener() override { ++Log().freed; }
    void OnEnable() override {
        if (hub) hub->Add(this, &Listener::OnRaise);
        if (event) event->AddListener(this, &Listener::OnRaise);
    }
    void OnDisable() override {
        if (hub) hub->Remove(this, &Listener::OnRaise);
        if (event) event->RemoveListener(this, &Listener::OnRaise);
    }
    // The line is logged before onRaise runs, so the call leaves a trace whatever the hook goes on
    // to destroy.
    void OnRaise(int value) {
        Log().lines.push_back(label + " " + std::to_string(value));
        if (onRaise) onRaise();
    }
};

class DestroyAtOnceTest : public ::testing::Test {
  protected:
    void SetUp() override { Log() = {}; }

    // AddComponent enables the component while hub and event are still null, so that first
    // OnEnable subscribes to nothing. Switching it off and on again runs OnEnable a second time
    // with the pointers set. Both pointers may be null for a listener that needs no subscription.
    Listener& MakeListener(std::string label, MulticastDelegate<int>* hub, SceneEvent<int>* event) {
        auto& object = GameObject::Create(label);
        auto& listener = object.AddComponent<Listener>();
        listener.label = std::move(label);
        listener.hub = hub;
        listener.event = event;
        listener.SetEnabled(false);
        listener.SetEnabled(true);
        return listener;
    }
};

// The first subscriber destroys the second's object at once while the raise holds it: the second is
// not called and nothing is freed under the raise; the memory goes when the raise is over.
TEST_F(DestroyAtOnceTest, AnEarlierSubscriberDestroysALaterOneDuringARaise) {
    // Four rounds: outside or inside a frame, each with the delegate and with the scene event. The
    // frame matters because the memory is kept for different reasons: the raise's own dispatch
    // scope outside, the running frame inside.
    for (bool insideFrame : {false, true}) {
        SCOPED_TRACE(insideFrame ? "raised from an Update" : "raised outside the frame loop");
        for (bool sceneEvent : {false, true}) {
            SCOPED_TRACE(sceneEvent ? "scene event" : "delegate");
            Log() = {};
            MulticastDelegate<int> hub;
            SceneEvent<int> event;
            auto* viaHub = sceneEvent ? nullptr : &hub;
            auto* viaEvent = sceneEvent ? &event : nullptr;
            auto& first = MakeListener("first", viaHub, viaEvent);
            auto& second = MakeListener("second", viaHub, viaEvent);
            Ref<Listener> secondRef(second);
            // secondRef is captured by value while the rest is by reference. The hook reaches the
            // second listener through it, and it must read as gone straight after the destroy,
            // although the memory is still there.
            first.onRaise = [&, secondRef] {
                Object::DestroyImmediate(secondRef->gameObject());
                EXPECT_FALSE(secondRef) << "a destroyed listener reads as gone at once";
                EXPECT_EQ(Log().freed, 0) << "freed under the raise";
            };
            auto raise = [&] {
                if (sceneEvent)
                    event.Invoke(1);
                else
                    hub.Invoke(1);
            };
            if (insideFrame) {
                struct Raiser final : Component {
                    std::function<void()> raise;
                    void Update() override {
                        // The function is taken out before it is called, so it runs once. The
                        // raiser object outlives this round and gets Update again in later frames,
                        // when the locals that the function refers to no longer exist.
                        if (raise) std::exchange(raise, {})();
                    }
                };
                GameObject::Create("raiser").AddComponent<Raiser>().raise = raise;
                // This one Step holds both the raise and the deferred-destroy step, so freed is
                // already 1 when it returns. The round outside the frame needs a separate Step for
                // that.
                Runtime::Get().Step();
            } else {
                raise();
            }
            EXPECT_EQ(Log().lines, std::vector<std::string>{"first 1"});
            if (!insideFrame) {
                EXPECT_EQ(Log().freed, 0) << "the raiser's caller may still be inside it";
                Runtime::Get().Step();
            }
            EXPECT_EQ(Log().freed, 1) << "freed at the frame's deferred-destroy step";
            // hub and event are locals of this round and the OnDisable of first reaches them
            // through raw pointers, so first has to go before they leave scope.
            Object::DestroyImmediate(first.gameObject());
        }
    }
}

// Without an OnDisable that leaves (a subscriber that forgot), a dead owner is skipped anyway.
TEST_F(DestroyAtOnceTest, AMemberListenerWhoseOwnerIsGoneIsSkipped) {
    MulticastDelegate<int> hub;
    SceneEvent<int> event;
    auto& object = GameObject::Create("forgetful");
    auto& listener = object.AddComponent<Listener>();
    listener.label = "forgetful";
    // Subscribed by hand while the listener's hub and event fields stay null, so its OnDisable has
    // nothing to remove and both subscriptions outlive the owner.
    hub.Add(&listener, &Listener::OnRaise);
    event.AddListener(&listener, &Listener::OnRaise);
    // No frame or dispatch is running here, so the memory is released at once and both raises
    // below meet a subscription whose owner no longer exists.
    Object::DestroyImmediate(object);
    hub.Invoke(2);
    event.Invoke(3);
    EXPECT_TRUE(Log().lines.empty());
}

// The three entries run in order within one pump: the first destroys the owner of the second, the
// second is canceled at its turn, and the third shows that the pump carries on past it.
TEST_F(DestroyAtOnceTest, AnActionEnqueuedForADestroyedOwnerIsSkipped) {
    auto& kept = MakeListener("kept", nullptr, nullptr);
    auto& doomed = MakeListener("doomed", nullptr, nullptr);
    Ref<Listener> doomedRef(doomed);
    auto destroyer = Dispatcher::Main().EnqueueFor(&kept, [doomedRef] {
        Object::DestroyImmediate(doomedRef->gameObject());
        EXPECT_EQ(Log().freed, 0);
    });
    // The action holds a raw reference to doomed, which works because the owner is checked before
    // the action is called.
    auto skipped = Dispatcher::Main().EnqueueFor(&doomed, [&doomed] { doomed.OnRaise(4); });
    auto plain = Dispatcher::Main().Enqueue([] { Log().lines.push_back("plain"); });
    Runtime::Get().Step();
    EXPECT_TRUE(destroyer.IsCompleted());
    EXPECT_FALSE(destroyer.IsFaulted());
    EXPECT_TRUE(skipped.IsCanceled()) << "the action never ran";
    EXPECT_EQ(Log().lines, std::vector<std::string>{"plain"});
    EXPECT_EQ(Log().freed, 1);
    // The owner type is spelled out because it cannot be deduced from nullptr. The throw comes
    // before anything is queued.
    EXPECT_THROW((void)Dispatcher::Main().EnqueueFor<Listener>(nullptr, [] {}), std::invalid_argument);
}

// The frame's own walks: a callback destroys its own object, or another's, at once and returns into
// the layer. During the frame nothing is freed; after it the object is gone and its Ref reads null.
struct SelfDestroyer final : Component {
    enum class Where { Update, LateUpdate, FixedUpdate, Routine, Invoke };
    Where where = Where::Update;
    Ref<GameObject> victim;
    // Makes the hit happen once. The test also clears it on the bystander, so that one runs the
    // same callbacks without destroying anything.
    bool armed = true;

    ~SelfDestroyer() override { ++Log().freed; }
    // Runs from the start queue in a frame, not inside AddComponent, so it sees the where and
    // armed values that the test sets afterwards.
    void Start() override {
        if (!armed) return;
        if (where == Where::Routine) StartRoutine(Step());
        if (where == Where::Invoke) Invoke([this] { Hit(); }, 0);
    }
    void Update() override {
        if (where == Where::Update) Hit();
    }
    void LateUpdate() override {
        if (where == Where::LateUpdate) Hit();
    }
    void FixedUpdate() override {
        if (where == Where::FixedUpdate) Hit();
    }
    // Destroying the host cannot unwind a coroutine that is running, so the code after Hit goes on
    // to the next co_await. There it must stay suspended: the last line may not appear in the log.
    Routine Step() {
        co_await WaitForSeconds{0};
        Hit();
        Log().lines.push_back("routine went on");
        co_await WaitForSeconds{0};
        Log().lines.push_back("routine resumed after its host was destroyed");
    }
    void Hit() {
        if (!armed) return;
        armed = false;
        GameObject* target = victim ? victim.Get() : &gameObject();
        // The raw target pointer does not change when the object is destroyed, so a Ref taken
        // beforehand is needed to show that it became unreachable.
        Ref<GameObject> targetRef(target);
        Object::DestroyImmediate(target);
        EXPECT_FALSE(targetRef);
        EXPECT_EQ(Log().freed, 0) << "freed inside the frame";
    }
};

TEST_F(DestroyAtOnceTest, CallbacksOfTheFrameLoopDestroyAtOnce) {
    using Where = SelfDestroyer::Where;
    struct Case {
        const char* why;
        Where where;
        bool other;  // destroys a later component's object instead of its own
    };
    const Case cases[] = {
        {"Update, own object", Where::Update, false},
        {"Update, a later object in the same walk", Where::Update, true},
        {"LateUpdate, own object", Where::LateUpdate, false},
        {"FixedUpdate, own object", Where::FixedUpdate, false},
        {"FixedUpdate, a later object in the same walk", Where::FixedUpdate, true},
        {"a routine step, own object", Where::Routine, false},
        {"a delayed call, own object", Where::Invoke, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Log() = {};
        // Created before later, so it comes first in the per-frame lists. When it destroys the
        // other object, the walk has not yet reached that one.
        auto& hitter = GameObject::Create("hitter").AddComponent<SelfDestroyer>();
        hitter.where = c.where;
        auto& later = GameObject::Create("later").AddComponent<SelfDestroyer>();
        later.where = c.where;
        later.armed = false;
        Ref<GameObject> target =
            c.other ? Ref<GameObject>(later.gameObject()) : Ref<GameObject>(hitter.gameObject());
        if (c.other) hitter.victim = target;
        // The component that should outlive the frames: it shows that the destroy hit one object
        // alone, and it is cleaned up before the next case.
        Ref<SelfDestroyer> survivor = c.other ? Ref<SelfDestroyer>(hitter) : Ref<SelfDestroyer>(later);
        // More than one frame, so a routine that outlived its host would get the chance to log its
        // last line.
        Runtime::Get().RunFrames(3, 0.02f);
        EXPECT_FALSE(target) << "gone after the frame";
        EXPECT_EQ(Log().freed, 1);
        ASSERT_TRUE(survivor);
        if (c.where == Where::Routine) {
            EXPECT_EQ(Log().lines, std::vector<std::string>{"routine went on"}) << "stopped with its host";
        }
        Object::DestroyImmediate(survivor->gameObject());
    }
}

}  // namespace
}  // namespace engine
