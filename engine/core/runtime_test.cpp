/*
 * Steps the runtime by hand and checks what stages, component callbacks, routines and scene loads
 * did, and in what order. Components, routines and hooks write strings to the shared Journal, so
 * its order stands for the order of execution; other tests count calls in locals captured by
 * reference. Time moves by the seconds handed to the runtime unless a test injects a clock, which
 * makes frame and physics counts exact. The fixture resets nothing itself, yet the tests count on
 * frame count 0, an empty journal and an empty scene registry at their start.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/testing/journal.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using testing::Journal;

// Journals the callbacks it overrides. Awake and OnEnable are not among them, so the expected
// lists have no entry for either.
class Stages : public Component {
  public:
    void FixedUpdate() override { Journal().push_back("FixedUpdate"); }
    void Start() override { Journal().push_back("Start"); }
    void Update() override {
        Journal().push_back("Update");
        // The enqueued work does not run here but later in the same frame: the order test finds it
        // after the Async hook and before the routine.
        if (enqueue) (void)Dispatcher::Main().Enqueue([] { Journal().push_back("dispatcher"); });
    }
    void LateUpdate() override { Journal().push_back("LateUpdate"); }
    void OnDisable() override { Journal().push_back("OnDisable"); }
    void OnDestroy() override { Journal().push_back("OnDestroy"); }
    // Set to false where Update should leave no extra dispatcher entry in the journal.
    bool enqueue = true;
};

// Awaits before it journals, so starting it leaves no entry; the first one appears when the wait
// resolves during the next step.
Routine Tick() {
    while (true) {
        co_await NextFrame{};
        Journal().push_back("routine");
    }
}

// Resumes after LateUpdate and ahead of the EndOfFrame hook, whereas the NextFrame wait in Tick
// resolves before Tweens.
Routine EndOfFrame() {
    while (true) {
        co_await WaitForEndOfFrame{};
        Journal().push_back("end-of-frame wait");
    }
}

class RuntimeTest : public ::testing::Test {
  protected:
    // The lambda copies the pointer, not the text, so name has to outlive the hook; the callers
    // pass string literals.
    void Hook(FrameStage stage, const char* name) {
        Runtime::AddStageHook(stage, name, [name](float) { Journal().push_back(name); });
    }
    Runtime& runtime = Runtime::Get();
};

TEST_F(RuntimeTest, OneFrameRunsItsTwelveStepsInOrder) {
    // Hooks are added in the reverse of the order they should run, so a correct journal can come
    // from their stages but not from the order of registration.
    Hook(FrameStage::EndOfFrame, "EndOfFrame hook");
    Hook(FrameStage::Animators, "Animators hook");
    Hook(FrameStage::Tweens, "Tweens hook");
    Hook(FrameStage::Async, "Async hook");
    Hook(FrameStage::Pointer, "Pointer hook");
    Hook(FrameStage::PhysicsStep, "PhysicsStep hook");
    Hook(FrameStage::InputSnapshot, "InputSnapshot hook");
    GameObject& o = GameObject::Create("o");
    Stages& stages = o.AddComponent<Stages>();
    stages.StartRoutine(Tick());
    stages.StartRoutine(EndOfFrame());
    GameObject& doomed = GameObject::Create("doomed");
    doomed.AddComponent<Stages>().enqueue = false;
    // Destroy is deferred: the doomed object still gets its LateUpdate after this stage, hence two
    // entries, and its OnDisable and OnDestroy come after the EndOfFrame hook.
    Runtime::AddStageHook(FrameStage::Animators, "destroyer", [&](float) { GameObject::Destroy(doomed); });

    // 0.02 s is one default fixed step, so the PhysicsStep hook is expected exactly once.
    runtime.Step(0.02f);
    EXPECT_THAT(Journal(), ElementsAreArray<std::string>({
                               "InputSnapshot hook",
                               "PhysicsStep hook",  // FixedUpdate skipped: not started yet
                               "Pointer hook",
                               "Start",
                               "Start",
                               "Update",
                               "Update",
                               "Async hook",
                               "dispatcher",
                               "routine",
                               "Tweens hook",
                               "Animators hook",
                               "LateUpdate",
                               "LateUpdate",
                               "end-of-frame wait",
                               "EndOfFrame hook",
                               "OnDisable",
                               "OnDestroy",
                           }));
}

// Four frames of 0.01 s add up to 0.04 s, or two fixed steps of 0.02 s. At half scale the same
// four frames add 0.02 s, which gives the third step.
TEST_F(RuntimeTest, FixedStepsFollowScaledTimeWithACapPerFrame) {
    int physicsSteps = 0;
    float seenDelta = 0;
    Runtime::AddStageHook(FrameStage::PhysicsStep, "count", [&](float dt) {
        ++physicsSteps;
        // Sampled inside the hook because the value depends on where it is read: the surrounding
        // frame is 0.01 s long, the fixed step 0.02 s.
        seenDelta = Time::deltaTime();
        EXPECT_FLOAT_EQ(dt, 0.02f);
    });
    runtime.RunFrames(4, 0.01f);
    EXPECT_EQ(physicsSteps, 2);
    EXPECT_FLOAT_EQ(seenDelta, 0.02f) << "deltaTime reads the fixed delta inside a fixed step";
    Time::SetTimeScale(0.5f);
    runtime.RunFrames(4, 0.01f);
    EXPECT_EQ(physicsSteps, 3);
    Time::SetTimeScale(1);
    physicsSteps = 0;
    // One second would need 50 steps of 0.02 s, but the default cap is 10. The time left over is
    // discarded, so the next 0.02 s frame runs one step and not another ten.
    runtime.Step(1.0f);
    EXPECT_EQ(physicsSteps, Time::maximumFixedStepsPerFrame());
    physicsSteps = 0;
    runtime.Step(0.02f);
    EXPECT_EQ(physicsSteps, 1) << "the dropped steps do not come back";
}

TEST_F(RuntimeTest, TimeAdvancesScaledAndUnscaled) {
    Time::SetTimeScale(2);
    // Advances in frames of 0.01 s, so 0.05 s takes five. At scale 2 each adds 0.02 s of scaled
    // time, 0.1 s in total, while unscaled and real time stay at 0.05 s.
    runtime.AdvanceSeconds(0.05);
    EXPECT_EQ(Time::frameCount(), 5);
    EXPECT_NEAR(Time::unscaledTime(), 0.05f, 1e-6f);
    EXPECT_NEAR(Time::time(), 0.1f, 1e-6f);
    EXPECT_NEAR(Time::deltaTime(), 0.02f, 1e-6f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.01f, 1e-6f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.05f, 1e-6f);
    // Two full frames of 0.01 s and one of 0.005 s, which takes the count from 5 to 8.
    runtime.AdvanceSeconds(0.025);
    EXPECT_EQ(Time::frameCount(), 8) << "the last frame is shortened to land on the total";
    EXPECT_NEAR(Time::unscaledTime(), 0.075f, 1e-6f);

    LogCapture log;
    // A negative scale is refused with one error, and the earlier value of 2 stays in force.
    Time::SetTimeScale(-1);
    EXPECT_EQ(Time::timeScale(), 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(RuntimeTest, ClocksAreInjectable) {
    double fakeSeconds = 12.5;
    // The source is called at each read and its value returned as it is, with no start offset
    // subtracted: 12.5 reads as 12.5.
    Time::SetRealtimeSource([&] { return fakeSeconds; });
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 12.5);
    fakeSeconds = 14;
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 14);

    // The fraction counts units of 100 ns, so 1,234,500 prints as .12345 with trailing zeros
    // dropped. The offset is in minutes: 210 is +03:30, which makes 14:07:09 local 10:37:09 in
    // UTC.
    const DateTime fixed = *DateTime::FromCivil(2024, 3, 5, 14, 7, 9, 1'234'500, DateTimeKind::Local, 210);
    Time::SetNowSource([&] { return fixed; });
    EXPECT_EQ(Time::Now(), fixed);
    EXPECT_EQ(Time::Now().ToIsoString(), "2024-03-05T14:07:09.12345+03:30");
    EXPECT_EQ(Time::UtcNow().ToIsoString(), "2024-03-05T10:37:09.12345Z");
    // An empty function drops the injected clock and brings back the built-in one, which reports
    // local time.
    Time::SetNowSource({});
    EXPECT_EQ(Time::Now().kind, DateTimeKind::Local);
}

TEST_F(RuntimeTest, DateTimeCalendarAndText) {
    struct Case {
        int y, mo, d, h, mi, s;
        std::int64_t fraction;
        DateTimeKind kind;
        int offset;
        const char* text;
    };
    // The rows cover the first day of year 1 with no fraction or suffix, a leap day in a century
    // year with the largest fraction, and a date before 1970 with a negative offset, where -300
    // minutes prints as -05:00.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0, DateTimeKind::Unspecified, 0, "0001-01-01T00:00:00"},
        {2000, 2, 29, 23, 59, 59, 9'999'999, DateTimeKind::Utc, 0, "2000-02-29T23:59:59.9999999Z"},
        {1969, 12, 31, 1, 2, 3, 5'000'000, DateTimeKind::Local, -300, "1969-12-31T01:02:03.5-05:00"},
    };
    for (const Case& c : cases) {
        auto value = DateTime::FromCivil(c.y, c.mo, c.d, c.h, c.mi, c.s, c.fraction, c.kind, c.offset);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->ToIsoString(), c.text);
        EXPECT_EQ(value->Year(), c.y);
        EXPECT_EQ(value->Month(), c.mo);
        EXPECT_EQ(value->Day(), c.d);
    }
    // Impossible dates give an empty result instead of rolling over: 2023 has no 29 February, and
    // there is no month 13.
    EXPECT_FALSE(DateTime::FromCivil(2023, 2, 29, 0, 0, 0));
    EXPECT_FALSE(DateTime::FromCivil(2024, 13, 1, 0, 0, 0));
    // The offset shifts the civil time to 03:30 but not the instant, so converting back gives 0
    // again.
    const DateTime epoch = DateTime::FromUnixTime(0, 210);
    EXPECT_EQ(epoch.ToIsoString(), "1970-01-01T03:30:00+03:30");
    EXPECT_DOUBLE_EQ(epoch.ToUnixTime(), 0);
    EXPECT_EQ(epoch.DayOfWeek(), 4);  // a Thursday
}

TEST_F(RuntimeTest, RunUntilStopsWhenThePredicateHoldsOrTimeRunsOut) {
    int idleCalls = 0;
    // Called once per frame with that frame's 0.01 s as the longest time it may wait.
    Runtime::AddIdleWaiter([&](double maxSeconds) {
        ++idleCalls;
        EXPECT_NEAR(maxSeconds, 0.01, 1e-9);
    });
    EXPECT_TRUE(runtime.RunUntil([] { return Time::frameCount() >= 3; }, 1.0));
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_EQ(idleCalls, 3);
    // A predicate that stays false uses up the 0.1 s limit in ten frames, so the count goes from 3
    // to 13 and the result is false.
    EXPECT_FALSE(runtime.RunUntil([] { return false; }, 0.1));
    EXPECT_EQ(Time::frameCount(), 13);
}

TEST_F(RuntimeTest, RealTimeRunMeasuresDeltasOnTheRealTimeClockAndEndsOnQuit) {
    // A clock that jumps past each frame's budget, so the loop never has time left to sleep.
    double clock = 100;
    // The clock moves on at each read, not once per frame, so the number of reads affects the
    // measured deltas. The test therefore checks only that time advanced.
    Time::SetRealtimeSource([&] { return clock += 0.02; });
    std::vector<double> idleBudgets;
    Runtime::AddIdleWaiter([&](double maxSeconds) { idleBudgets.push_back(maxSeconds); });
    EXPECT_EQ(runtime.RunRealTime([] { return Time::frameCount() >= 4; }), 4);
    EXPECT_GT(Time::unscaledTime(), 0.0f);
    EXPECT_THAT(idleBudgets, IsEmpty());

    Runtime::AddStageHook(FrameStage::Tweens, "quit", [&](float) {
        // frameCount carries over from the first run, which ended at 4, so quitting in frame 6
        // makes the second run return 2.
        if (Time::frameCount() == 6) runtime.Quit();
    });
    EXPECT_EQ(runtime.RunRealTime(), 2);
    EXPECT_TRUE(runtime.hasQuit());
}

TEST_F(RuntimeTest, FramesDoNotNest) {
    LogCapture log;
    // The inner Step is refused with an error and advances nothing, so the frame count stays at 1.
    Runtime::AddStageHook(FrameStage::Tweens, "nested", [&](float) { runtime.Step(); });
    runtime.Step();
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "inside a frame"), 1u);
}

TEST_F(RuntimeTest, AFaultyHookIsLoggedAndTheFrameGoesOn) {
    LogCapture log;
    bool later = false;
    Runtime::AddStageHook(FrameStage::Pointer, "faulty",
                          [](float) { throw std::runtime_error("hook fault"); });
    // Shares the faulty hook's stage, which shows that an exception is contained per hook and not
    // per stage.
    Runtime::AddStageHook(FrameStage::Pointer, "later", [&](float) { later = true; });
    runtime.Step();
    EXPECT_TRUE(later);
    EXPECT_EQ(log.Count(LogLevel::Error, "stage hook 'faulty': hook fault"), 1u);
}

TEST_F(RuntimeTest, RemovedHooksStopRunning) {
    int calls = 0;
    StageHookId id = Runtime::AddStageHook(FrameStage::Tweens, "h", [&](float) { ++calls; });
    runtime.Step();
    Runtime::RemoveStageHook(id);
    runtime.Step();
    EXPECT_EQ(calls, 1);
}

TEST_F(RuntimeTest, QuitRequestedInsideAFrameHappensAtItsEnd) {
    GameObject::Create("o").AddComponent<Stages>().enqueue = false;
    // Tweens comes before LateUpdate, so the LateUpdate entry proves that the frame is finished
    // before the objects are torn down. The Step after that is ignored and the count stays at 1.
    Runtime::AddStageHook(FrameStage::Tweens, "quitter", [&](float) { runtime.Quit(); });
    runtime.Step();
    EXPECT_TRUE(runtime.hasQuit());
    EXPECT_THAT(Journal(), ElementsAre("Start", "Update", "LateUpdate", "OnDisable", "OnDestroy"));
    runtime.Step();
    EXPECT_EQ(Time::frameCount(), 1);
}

class Pausable : public Component {
  public:
    std::vector<bool> calls;
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

TEST_F(RuntimeTest, PauseAndResumeReachLiveComponentsOnChangeOnly) {
    Pausable& p = GameObject::Create("o").AddComponent<Pausable>();
    runtime.SetApplicationPaused(true);
    // Repeats the current state, so it must not reach the component. No frame is run in this test:
    // the callback does not wait for Start.
    runtime.SetApplicationPaused(true);
    runtime.SetApplicationPaused(false);
    EXPECT_THAT(p.calls, ElementsAre(true, false));
}

TEST_F(RuntimeTest, ScenesLoadByNameIndexBuilderOrResolverAtTheEndOfTheFrame) {
    std::vector<std::string> built;
    EXPECT_EQ(SceneManager::RegisterScene("Menu", [&](Scene& s) { built.push_back("Menu " + s.name()); }), 0);
    EXPECT_EQ(SceneManager::RegisterScene("Lab", [&](Scene&) { built.push_back("Lab"); }), 1);
    // Returning an empty builder means the name is unknown, which is how "Missing" fails further
    // down.
    SceneManager::SetSceneResolver([&](std::string_view name) -> SceneBuilder {
        if (name != "Kidney") return {};
        return [&](Scene&) { built.push_back("Kidney from document"); };
    });
    EXPECT_EQ(SceneManager::activeSceneName(), "");

    SceneManager::LoadScene("Menu");
    // Replaces the pending "Menu" request, so the "Menu" builder never runs.
    SceneManager::LoadSceneByIndex(1);  // the last request of a frame wins
    EXPECT_TRUE(SceneManager::isLoadPending());
    runtime.Step();
    EXPECT_THAT(built, ElementsAre("Lab"));
    EXPECT_EQ(SceneManager::activeSceneName(), "Lab");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);

    SceneManager::LoadScene("Kidney");
    runtime.Step();
    // This name is neither registered nor known to the resolver; the builder passed along is
    // enough.
    SceneManager::LoadScene("Tutorial3D", [&](Scene&) { built.push_back("content"); });
    runtime.Step();
    EXPECT_THAT(built, ElementsAre("Lab", "Kidney from document", "content"));
    EXPECT_EQ(SceneManager::activeSceneName(), "Tutorial3D");

    LogCapture log;
    EXPECT_FALSE(SceneManager::LoadScene("Missing"));
    // Two scenes are registered, so the valid indices are 0 and 1. Each refused load logs one
    // error.
    EXPECT_FALSE(SceneManager::LoadSceneByIndex(9));
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(RuntimeTest, KeptObjectsSurviveLoadsAndTheOldSceneGoesBeforeTheNewIsBuilt) {
    GameObject& kept = GameObject::Create("kept");
    GameObject& keptChild = GameObject::Create("child", kept);
    SceneManager::DontDestroyOnLoad(keptChild);  // applies to its root
    Ref<GameObject> doomed(GameObject::Create("doomed"));
    bool oldGoneWhenBuilding = false;
    SceneManager::RegisterScene("Next", [&](Scene& s) {
        // A Ref reads as null once its object is destroyed, so testing it inside the builder shows
        // that the old scene went first.
        oldGoneWhenBuilding = !doomed;
        s.CreateObject("fresh");
    });
    SceneManager::LoadScene("Next");
    runtime.Step();
    EXPECT_TRUE(oldGoneWhenBuilding);
    EXPECT_EQ(&kept.scene(), &SceneManager::dontDestroyOnLoadScene());
    EXPECT_EQ(&keptChild.scene(), &SceneManager::dontDestroyOnLoadScene());
    // Counts "fresh" alone, since "kept" has moved to the other scene with its child.
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 1u);
}

class SceneExtensionProbe : public SceneExtension {
  public:
    int value = 0;
};

TEST_F(RuntimeTest, SceneExtensionsLiveWithTheirScene) {
    Scene& scene = SceneManager::GetActiveScene();
    EXPECT_EQ(scene.GetExtension<SceneExtensionProbe>(), nullptr);
    scene.GetOrAddExtension<SceneExtensionProbe>().value = 3;
    // The second call has to find the first instance; a new one would hold 0, not 3.
    EXPECT_EQ(scene.GetOrAddExtension<SceneExtensionProbe>().value, 3);
    SceneManager::RegisterScene("Next", [](Scene&) {});
    SceneManager::LoadScene("Next");
    runtime.Step();
    EXPECT_EQ(SceneManager::GetActiveScene().GetExtension<SceneExtensionProbe>(), nullptr);
}

}  // namespace
}  // namespace engine
