/*
 * Drives the simulated AR package frame by frame: a test changes the simulated world through
 * ARSimulator, steps the runtime, and checks which events observers and surface finders raised.
 * The ARTest fixture builds one AR camera and one observer of "Frog", and records that observer's
 * events as strings in order, so a test can compare the whole history. Target changes show only
 * after a Frame(), while PlaceContent answers at once. Two small components run coroutines for the
 * engine restart and the availability check, and the last test binds the events from a JSON scene
 * instead of from code.
 */
#include "engine/ar/ar_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ar/ar_camera.h"
#include "engine/ar/ar_simulator.h"
#include "engine/ar/image_target_observer.h"
#include "engine/ar/register_ar_types.h"
#include "engine/ar/surface_finder.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/serial/scene_document.h"
#include "engine/serial/type_registry.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The default member initialisers run before the constructor body, so the runtime has been
// obtained by the time the objects are created. The listeners capture `this` and append to
// `events`, so they must not fire once the fixture is gone.
class ARTest : public ::testing::Test {
  protected:
    ARTest() {
        arCamera = &GameObject::Create("ARCamera").AddComponent<ARCamera>();
        frogObject = &GameObject::Create("FrogTarget");
        frog = &frogObject->AddComponent<ImageTargetObserver>();
        frog->targetName = "Frog";
        frog->OnTargetFound.AddListener([this] { events.push_back("found"); });
        frog->OnTargetLost.AddListener([this] { events.push_back("lost"); });
    }

    // One frame: the AR stage runs at its start.
    void Frame() { runtime.Step(); }

    Runtime& runtime = Runtime::Get();
    ARCamera* arCamera = nullptr;
    GameObject* frogObject = nullptr;
    ImageTargetObserver* frog = nullptr;
    std::vector<std::string> events;
};

TEST_F(ARTest, FoundAndLostReachSubscribersOncePerChange) {
    ARSimulator::ShowTarget("Frog");
    EXPECT_THAT(events, IsEmpty()) << "nothing happens before the next camera frame";
    Frame();
    EXPECT_THAT(events, ElementsAre("found"));
    EXPECT_TRUE(frog->isTracked());

    // Showing a target that is already in view is no change. Two frames follow, so a repeated
    // event in either of them would lengthen the list.
    ARSimulator::ShowTarget("Frog");
    Frame();
    Frame();
    EXPECT_THAT(events, ElementsAre("found")) << "a target still in view is not found again";

    ARSimulator::HideTarget("Frog");
    Frame();
    EXPECT_THAT(events, ElementsAre("found", "lost"));
    EXPECT_FALSE(frog->isTracked());
}

TEST_F(ARTest, OnlyObserversOfTheShownTargetAreFound) {
    // This second observer lives beside the fixture's "Frog" one, so the test sees both sides: the
    // cube's counter reaches 1 while `events` stays empty.
    auto& cube = GameObject::Create("CubeTarget").AddComponent<ImageTargetObserver>();
    cube.targetName = "Cube";
    int cubeFound = 0;
    cube.OnTargetFound.AddListener([&] { ++cubeFound; });

    ARSimulator::ShowTarget("Cube");
    Frame();
    EXPECT_EQ(cubeFound, 1);
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(ARTest, TrackingNeedsTheEngineAndAnActiveEnabledARCamera) {
    ARSimulator::ShowTarget("Frog");
    Frame();
    ASSERT_THAT(events, ElementsAre("found"));

    // `stop` and `resume` must undo each other: each pass starts from the tracked state that the
    // pass before it left behind.
    struct Case {
        const char* why;
        std::function<void()> stop;
        std::function<void()> resume;
    };
    const std::vector<Case> cases = {
        {"engine shut down", [] { ImageTargetEngine::Shutdown(); }, [] { ImageTargetEngine::Initialize(); }},
        {"behaviour disabled", [&] { arCamera->SetEnabled(false); }, [&] { arCamera->SetEnabled(true); }},
        {"AR camera inactive", [&] { arCamera->gameObject().SetActive(false); },
         [&] { arCamera->gameObject().SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Clearing drops the earlier "found", so within a pass the history is first "lost" and
        // then "lost", "found".
        events.clear();
        c.stop();
        Frame();
        EXPECT_FALSE(ARSimulator::isTracking());
        EXPECT_THAT(events, ElementsAre("lost"));
        c.resume();
        Frame();
        EXPECT_THAT(events, ElementsAre("lost", "found")) << "a target still in view is found again";
    }
}

TEST_F(ARTest, ADeactivatedObserverStopsSilentlyAndIsFoundAgainWhenActive) {
    ARSimulator::ShowTarget("Frog");
    Frame();
    // Deactivating raises no "lost", so the list still holds the single "found" and only
    // isTracked() shows the change. Reactivating then adds a second "found" with no "lost" between
    // them.
    frogObject->SetActive(false);
    Frame();
    EXPECT_THAT(events, ElementsAre("found"));
    EXPECT_FALSE(frog->isTracked());
    frogObject->SetActive(true);
    Frame();
    EXPECT_THAT(events, ElementsAre("found", "found"));
}

TEST_F(ARTest, ObserversAreFoundByTypeAmongInactiveObjects) {
    frogObject->SetActive(false);
    EXPECT_THAT(FindObjectsOfType<ImageTargetObserver>(false), IsEmpty());
    // ElementsAre also fails on extra results, so this checks that the inactive observer is
    // returned and that it is the only one.
    EXPECT_THAT(FindObjectsOfType<ImageTargetObserver>(true), ElementsAre(frog));
}

TEST_F(ARTest, TheARCameraCarriesACamera) {
    // The fixture adds only an ARCamera to the object, so the camera expected here has to be there
    // without the test adding one.
    EXPECT_NE(arCamera->camera(), nullptr);
    EXPECT_EQ(ARCamera::main(), arCamera);
}

// The scene behaviour's restart as a scene button runs it: down, 0.5 s, up again.
class EngineRestarter : public Component {
  public:
    void RestartArEngine() { StartRoutine(Restart()); }

  private:
    // A coroutine: the engine and the camera both go down before the wait, and control returns to
    // the frame loop until the delay has passed. The second half relies on ARCamera::main() still
    // returning the camera while it is disabled.
    Routine Restart() {
        ImageTargetEngine::Shutdown();
        ARCamera::main()->SetEnabled(false);
        co_await WaitForSeconds{0.5f};
        ImageTargetEngine::Initialize();
        ARCamera::main()->SetEnabled(true);
    }
};

TEST_F(ARTest, EngineRestartIsCountedAndFindsTheTargetAgain) {
    ARSimulator::ShowTarget("Frog");
    Frame();
    auto& restarter = GameObject::Create("Restart").AddComponent<EngineRestarter>();
    // The camera may have been enabled before this point, so the test compares with this count
    // plus one and not with a fixed number.
    const int enabledBefore = arCamera->enableCount();
    restarter.RestartArEngine();

    // 0.49 s stops just short of the routine's 0.5 s wait, so the engine must still be down. The
    // further 0.03 s brings the total to 0.52 s, past the end of the wait.
    runtime.AdvanceSeconds(0.49);
    EXPECT_FALSE(ImageTargetEngine::isInitialized());
    EXPECT_THAT(events, ElementsAre("found", "lost"));
    runtime.AdvanceSeconds(0.03);
    EXPECT_TRUE(ImageTargetEngine::isInitialized());
    EXPECT_EQ(ImageTargetEngine::shutdownCount(), 1);
    // A count of 1 covers the restart alone, so the engine running at the start of the test must
    // not have counted as an Initialize call.
    EXPECT_EQ(ImageTargetEngine::initializeCount(), 1);
    EXPECT_EQ(arCamera->disableCount(), 1);
    EXPECT_EQ(arCamera->enableCount(), enabledBefore + 1);
    // The AR stage runs at the start of a frame, so the test gives the restarted engine one more
    // frame before it expects the target to be found again.
    Frame();
    EXPECT_THAT(events, ElementsAre("found", "lost", "found"));
}

// A routine that waits for the availability check, as the support checker does.
class SupportChecker : public Component {
  public:
    // Empty until the routine has an answer, which lets the test tell a pending check from a
    // finished one.
    std::optional<ARSessionState> result;
    void Start() override { StartRoutine(Check()); }

  private:
    // Awaits the check only while the state is undetermined. With any other state the co_await is
    // skipped and that state becomes the result directly.
    Routine Check() {
        ARSessionState state = ARSession::state();
        if (state == ARSessionState::None || state == ARSessionState::CheckingAvailability)
            state = co_await ARSession::CheckAvailability();
        result = state;
    }
};

TEST_F(ARTest, TheAvailabilityCheckCompletesInARoutineWithTheStateTheTestSet) {
    const ARSessionState answers[] = {ARSessionState::Unsupported, ARSessionState::NeedsInstall,
                                      ARSessionState::Installing, ARSessionState::Ready};
    for (ARSessionState answer : answers) {
        SCOPED_TRACE(std::string(ToString(answer)));
        // A state that is already determined answers a check at once, so every answer needs a
        // fresh process state or the later passes would never be pending.
        ResetProcessState();
        // The default answer is Ready, so it has to be withheld explicitly to observe the pending
        // phase.
        ARSimulator::SetAvailability(std::nullopt);
        auto& checker = GameObject::Create("Checker").AddComponent<SupportChecker>();
        Runtime::Get().RunFrames(5);
        EXPECT_EQ(ARSession::state(), ARSessionState::CheckingAvailability);
        EXPECT_FALSE(checker.result) << "the check stays pending until the device answers";

        ARSimulator::SetAvailability(answer);
        Runtime::Get().RunFrames(2);
        ASSERT_TRUE(checker.result);
        EXPECT_EQ(*checker.result, answer);
        EXPECT_EQ(ARSession::state(), answer);
    }
}

TEST_F(ARTest, ADeterminedStateAnswersTheCheckAtOnce) {
    ARSimulator::SetSessionState(ARSessionState::SessionTracking);
    // No frame runs between the call and the assertion, so the task must be complete when it is
    // returned. The assertion also guards the Result() call after it.
    Task<ARSessionState> check = ARSession::CheckAvailability();
    ASSERT_TRUE(check.IsCompleted());
    EXPECT_EQ(check.Result(), ARSessionState::SessionTracking);
}

// ToString needs neither a scene nor a frame, so this is a plain TEST without the fixture.
TEST(ARSessionStateTest, EveryStateHasAReadableName) {
    EXPECT_EQ(ToString(ARSessionState::None), "None");
    EXPECT_EQ(ToString(ARSessionState::CheckingAvailability), "CheckingAvailability");
    EXPECT_EQ(ToString(ARSessionState::NeedsInstall), "NeedsInstall");
    EXPECT_EQ(ToString(ARSessionState::SessionInitializing), "SessionInitializing");
    EXPECT_EQ(ToString(ARSessionState::SessionTracking), "SessionTracking");
}

TEST_F(ARTest, TheSurfaceFinderHitsEveryFrameWhileActiveAndPlacesContentOnAHit) {
    auto& finderObject = GameObject::Create("PlaneFinder");
    auto& finder = finderObject.AddComponent<SurfaceFinder>();
    std::vector<Vector3> hits;
    int placed = 0;
    finder.OnAutomaticHitTest.AddListener([&](HitTestResult hit) { hits.push_back(hit.Position); });
    finder.OnContentPlaced.AddListener([&] { ++placed; });

    // With no hit point set, a frame raises no hit and PlaceContent reports 0 finders.
    Frame();
    EXPECT_THAT(hits, IsEmpty()) << "no surface under the camera yet";
    EXPECT_EQ(ARSimulator::PlaceContent(), 0);

    ARSimulator::SetHitTestPoint({1, 0, 2});
    Frame();
    Frame();
    // One point and two frames give two hits, so the event repeats per frame and not per change.
    // The size is asserted first because hits[1] is read next.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1], Vector3(1, 0, 2));
    EXPECT_EQ(finder.lastHitFrame(), Time::frameCount());

    // The return value counts the finders that raised the event, here the only one. `placed` is
    // checked without another frame because the event is raised during the call.
    EXPECT_EQ(ARSimulator::PlaceContent(), 1);
    EXPECT_EQ(placed, 1);

    // The hit point stays set, so the finder's inactivity alone explains why no third hit arrives
    // and nothing is placed.
    finderObject.SetActive(false);
    Frame();
    EXPECT_EQ(hits.size(), 2u) << "an inactive finder hit-tests nothing";
    EXPECT_EQ(ARSimulator::PlaceContent(), 0);
}

TEST(ARAuthoringToolTest, PlayModeIsFalseInTheApp) {
    EXPECT_FALSE(IsAuthoringToolPlayMode());
    // The first check reads the value before anything has set it. This call shows that the
    // function follows the simulator's switch.
    ARSimulator::SetAuthoringToolPlayMode(true);
    EXPECT_TRUE(IsAuthoringToolPlayMode());
}

// Scenes bind operations to the observer's events by name.
TEST(ARDocumentTest, ASceneBindsTheObserversFoundEvent) {
    // The document names its components by type string, so the types are registered before the
    // scene is built.
    RegisterArTypes(TypeRegistry::Get());
    // The content object starts inactive, so the first SetActive(true) makes a visible difference.
    // The bindings refer to it by its "id", not by its "name".
    constexpr const char* kScene = R"({"objects": [
        {"id": "camera", "name": "ARCamera", "components": [{"type": "ARCamera"}]},
        {"id": "content", "name": "FrogContent", "active": false},
        {"id": "target", "name": "FrogTarget", "components": [
            {"type": "ImageTargetObserver", "fields": {
                "targetName": "Frog",
                "OnTargetFound": [{"target": "content", "operation": "SetActive", "argument": true}],
                "OnTargetLost": [{"target": "content", "operation": "SetActive", "argument": false}]}}]}]})";
    auto roots =
        SceneDocument::Build(JsonModel::ParseText(kScene), "scenes/Frog", SceneManager::GetActiveScene());
    // Index 1 is the "content" object, the second of three in the document, so reordering the JSON
    // objects would break this lookup.
    GameObject* content = roots[1];

    ARSimulator::ShowTarget("Frog");
    Runtime::Get().Step();
    EXPECT_TRUE(content->activeSelf());
    ARSimulator::HideTarget("Frog");
    Runtime::Get().Step();
    EXPECT_FALSE(content->activeSelf());
}

}  // namespace
}  // namespace engine
