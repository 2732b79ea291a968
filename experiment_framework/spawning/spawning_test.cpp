/*
 * Checks model spawning, model switching and the step runners by advancing engine time and
 * comparing scales, positions and active flags. Build loads the bench scene in a chosen view mode,
 * notes the start time, steps once and looks up the models that the scale helpers read. Tests
 * about a single component skip Build and create their objects in code. Expected times are worked
 * out from the configured durations and delays, with a small margin for the length of a frame.
 */
#include "experiment_framework/spawning/model_spawner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ar/image_target_observer.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/physics/box_collider.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_driver.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/spawning/models_activator.h"
#include "experiment_framework/spawning/object_runner.h"
#include "experiment_framework/view_mode/change_view_mode.h"
#include "testing/lab_test.h"

namespace lab::framework {
namespace {

using engine::GameObject;
using engine::UiDriver;
using engine::Vector3;

// A model's pop-in lasts between kShortest and kLongest and begins at most kLatest after the
// spawn, so it ends 0.2 to 0.9 s after the spawn starts.
constexpr float kShortest = 0.2f;
constexpr float kLongest = 0.6f;
constexpr float kLatest = 0.3f;

// The model pointers are null until Build has run, so AllAtZero, AllAtTheirScales and RunPopIn may
// only be used after it.
class LabBenchTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // A fixed seed gives the same random durations and delays on every run, which keeps the
        // check that two models finish at different times repeatable.
        engine::Random::InitState(7);
        auto popIn = std::make_shared<ModelSpawnDataSO>();
        popIn->AnimationCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
        popIn->DurationBound = engine::Vector2(kShortest, kLongest);
        popIn->TweenDelayBound = engine::Vector2(0, kLatest);
        // The assets are added in SetUp, so they are already in the database when a test builds
        // the scene.
        engine::AssetDatabase::Get().Add("spawning/BenchPopIn", popIn);
        engine::AssetDatabase::Get().Add("objectives/ChooseLung", std::make_shared<ObjectiveID>());
    }

    void Build(int viewMode) {
        // Static state, set before the scene is built so that its components start in the right
        // mode.
        ChangeViewMode::viewMode = viewMode;
        std::ifstream file(engine::testing::SourceDir() /
                           "experiment_framework/spawning/testdata/lab_bench.json");
        // A failed ASSERT returns from Build only; the calling test goes on, with the model
        // pointers still null.
        ASSERT_TRUE(file) << "the scene document is missing";
        engine::SceneDocument::Build(engine::Json::parse(file), "lab_bench",
                                     engine::SceneManager::GetActiveScene());
        // Taken before the first step, so Since() includes that frame.
        start = engine::Time::timeAsDouble();
        Step();
        beaker = UiDriver::Find("Beaker");
        flask = UiDriver::Find("Flask");
        burner = UiDriver::Find("Burner");
        label = UiDriver::Find("Label");
    }

    double Since() const { return engine::Time::timeAsDouble() - start; }
    static Vector3 Scale(const GameObject* o) { return o->transform().localScale(); }
    bool AllAtZero() const {
        return Scale(beaker) == Vector3(0, 0, 0) && Scale(flask) == Vector3(0, 0, 0) &&
               Scale(burner) == Vector3(0, 0, 0);
    }
    // Compares exactly, without a tolerance: a tween has to land on its end value, not just come
    // near it.
    bool AllAtTheirScales() const {
        return Scale(beaker) == Vector3(2, 2, 2) && Scale(flask) == Vector3(1, 1.5f, 1) &&
               Scale(burner) == Vector3(1, 1, 1);
    }
    // Steps until each model reaches its own scale; the time each got there, from the build.
    std::map<std::string, double> RunPopIn() {
        std::map<std::string, double> done;
        const std::pair<GameObject*, Vector3> models[] = {
            {beaker, Vector3(2, 2, 2)}, {flask, Vector3(1, 1.5f, 1)}, {burner, Vector3(1, 1, 1)}};
        // If the run gives up before all three arrive, the map comes back short, which is why
        // callers check its size before using at().
        RunUntil([&] {
            for (const auto& [model, scale] : models)
                if (!done.contains(model->name()) && Scale(model) == scale) done[model->name()] = Since();
            return done.size() == 3;
        });
        return done;
    }

    double start = 0;
    GameObject* beaker = nullptr;
    GameObject* flask = nullptr;
    GameObject* burner = nullptr;
    GameObject* label = nullptr;
};

TEST_F(LabBenchTest, InTheThreeDViewTheModelsPopInFromATenthOfASecond) {
    Build(0);
    auto* collider = beaker->GetComponent<engine::BoxCollider>();
    // One frame after the build the spawn has not begun, so the models still have their scene
    // scales.
    EXPECT_FALSE(AllAtZero());
    // The collider going off marks the start of the spawn, and the scales are checked in that same
    // frame.
    ASSERT_TRUE(RunUntil([&] { return !collider->enabled(); }));
    EXPECT_NEAR(Since(), ModelSpawner::kStartDelay, 0.021);
    EXPECT_TRUE(AllAtZero()) << "all at nothing when the spawn starts";
    EXPECT_TRUE(label->activeSelf()) << "the held objects appear with the models";
    EXPECT_FALSE(collider->enabled()) << "no handling while the models pop in";

    const auto done = RunPopIn();
    ASSERT_EQ(done.size(), 3u);
    for (const auto& [name, at] : done) {
        // Earliest is the shortest duration with no delay, latest the longest duration with the
        // longest delay: 0.2 and 0.9 s after the start delay, with 0.011 s of slack either way.
        EXPECT_GE(at, ModelSpawner::kStartDelay + kShortest - 0.011) << name;
        EXPECT_LE(at, ModelSpawner::kStartDelay + kLongest + kLatest + 0.011) << name;
    }
    EXPECT_NE(done.at("Beaker"), done.at("Flask")) << "each model draws its own duration and delay";
    // The burner counts in RunPopIn all the same, since its scale is tweened while it stays
    // inactive.
    EXPECT_FALSE(burner->activeSelf()) << "scaled but never activated";
    EXPECT_TRUE(AllAtTheirScales());
    Advance(0.5);
    EXPECT_TRUE(collider->enabled()) << "handling comes back after the delay";
}

TEST_F(LabBenchTest, AReplayDuringAPopInStartsAgainFromNothing) {
    Build(0);
    // Past the start delay but well before the latest possible end of the pop-in, so the replay
    // interrupts tweens that are still running.
    Advance(0.3);
    auto* spawner = UiDriver::Find("Spawner")->GetComponent<ModelSpawner>();
    spawner->StartModelSpawner();
    EXPECT_TRUE(AllAtZero());
    const double replayed = Since();
    const auto done = RunPopIn();
    ASSERT_EQ(done.size(), 3u);
    // Measured from the replay: a tween left over from the first pop-in could reach full scale
    // sooner than the shortest duration allows.
    for (const auto& [name, at] : done) EXPECT_GE(at, replayed + kShortest - 0.011) << name;
    // Longer than the 0.9 s a pop-in can take, so any leftover tween would have shown its effect
    // by now.
    Advance(1);
    EXPECT_TRUE(AllAtTheirScales()) << "the first pop-in's tweens do not finish on top of the replay";
}

TEST_F(LabBenchTest, InAugmentedRealityNothingPopsInUntilTheFirstTargetAndNeverAgain) {
    Build(1);
    auto* observer = UiDriver::Find("Marker")->GetComponent<engine::ImageTargetObserver>();
    // Far longer than the start delay of the other view mode, so a spawn on a timer would be
    // noticed.
    Advance(1);
    EXPECT_EQ(Scale(beaker), Vector3(2, 2, 2)) << "nothing moves before a target is found";
    EXPECT_FALSE(label->activeSelf()) << "held back until the models pop in";

    observer->OnTargetFound.Invoke();
    // No step in between: the models drop to zero within the event call itself.
    EXPECT_TRUE(AllAtZero());
    EXPECT_TRUE(label->activeSelf());
    // The longest duration plus the longest delay and a margin, 0.92 s, covers whatever values
    // were drawn.
    Advance(kLongest + kLatest + 0.02);
    EXPECT_TRUE(AllAtTheirScales());

    // A replay would set the scales to zero inside the second call, as the first one did, so
    // checking without a step is enough to catch it.
    observer->OnTargetLost.Invoke();
    observer->OnTargetFound.Invoke();
    EXPECT_TRUE(AllAtTheirScales()) << "found again: no replay";
}

TEST_F(LabBenchTest, AnEmptySpawnerWarnsAndAnEarlyReplayPopsInOnlyTheFirstModel) {
    auto& empty = GameObject::Create("Empty").AddComponent<ModelSpawner>();
    // The step lets the component start up, which is when the warning about the empty list is
    // logged.
    Step();
    EXPECT_EQ(
        log().Count(engine::LogLevel::Warning, "[ModelSpawner:Empty] The list of models to spawn is empty"),
        1u);
    empty.StartModelSpawner();
    Advance(0.2);
    EXPECT_FALSE(empty.spawnGradualy);

    auto& first = GameObject::Create("First");
    auto& second = GameObject::Create("Second");
    auto& spawner = GameObject::Create("Early").AddComponent<ModelSpawner>();
    spawner.spawnObjects = {&first, &second};
    // With the automatic spawn off, the explicit call below is the only thing that can change the
    // scales.
    spawner.spawnOnStart = false;
    Step();
    spawner.StartModelSpawner();
    Step();
    EXPECT_EQ(first.transform().localScale(), Vector3(1, 1, 1)) << "no pop-in data: at once";
    EXPECT_EQ(second.transform().localScale(), Vector3(0, 0, 0))
        << "before the start-up spawn only the first";
}

TEST_F(LabBenchTest, TheModelButtonShowsOneModelAndPopsItInToItsOwnScale) {
    Build(0);
    std::vector<std::string> seen;
    QuestEventManager::DoneObjectiveWithoutOrder.Add(
        [&](std::shared_ptr<ObjectiveID> id) { seen.push_back("unordered " + id->name()); });
    EventManager::ShowFlagDescription.Add([&](std::shared_ptr<ObjectiveID> id, float, std::string text,
                                              std::string title, std::shared_ptr<engine::AudioClip>) {
        seen.push_back("description " + title + ": " + text + (id ? " with an objective" : ""));
    });
    auto* heart = UiDriver::Find("Heart");
    auto* lung = UiDriver::Find("Lung");
    ASSERT_TRUE(UiDriver::Find("Switcher")->GetComponent<engine::Button>()->Press());
    // The order matters: ChangeModel reports the objective before the description. The missing
    // suffix shows that the description carried no objective, and the Persian text has to arrive
    // unchanged.
    EXPECT_EQ(seen, (std::vector<std::string>{"unordered ChooseLung", "description شُش: اندام تنفس"}));
    EXPECT_TRUE(lung->activeSelf());
    EXPECT_FALSE(heart->activeSelf());

    // The cases run in sequence on the same scene, and each sets both models anew. For number 2 no
    // entry has its first position there, so nothing is shown.
    const struct {
        int number;
        bool heart;
        bool lung;
        const char* why;
    } cases[] = {
        {0, true, false, "the model at the number"},
        {2, false, false, "a model listed twice counts at its first position"},
        {7, false, false, "outside the list: none"},
    };
    for (const auto& c : cases) {
        EventManager::InvokeActivateModel(c.number);
        EXPECT_EQ(heart->activeSelf(), c.heart) << c.why;
        EXPECT_EQ(lung->activeSelf(), c.lung) << c.why;
    }

    // The second request arrives while the heart is still growing. Had its scale been read again
    // at that moment, the heart would end below 3.
    EventManager::InvokeActivateModel(0);
    Advance(0.2);
    EventManager::InvokeActivateModel(0);
    Advance(0.6);
    EXPECT_EQ(heart->transform().localScale(), Vector3(3, 3, 3))
        << "a second pop-in ends at the first seen scale";
}

TEST_F(LabBenchTest, GradualSwitchingShrinksGrowsAndThenPutsAwayTheOthersOneByOne) {
    auto& activator = GameObject::Create("Gradual").AddComponent<GradualModelsActivator>();
    activator.modelActivationDuration = 0.5f;
    activator.modelDeactivationDuration = 0.5f;
    std::vector<GameObject*> models;
    for (const char* name : {"Atom", "Molecule", "Crystal"}) {
        models.push_back(&GameObject::Create(name));
        activator.modelsList.push_back(models.back());
    }
    // One model starts inactive, so the check after the request shows that the switch activates
    // the whole list at once.
    models[2]->SetActive(false);
    EventManager::InvokeActivateModel(1);
    for (auto* m : models) EXPECT_TRUE(m->activeSelf()) << m->name();
    // Covers the 0.5 s shrink; the next advance, to 1.30 s, covers the 0.2 s pause and 0.5 s of
    // growing.
    Advance(0.55);
    for (auto* m : models) EXPECT_EQ(m->transform().localScale(), Vector3(0, 0, 0)) << m->name();
    Advance(0.75);
    for (auto* m : models) EXPECT_EQ(m->transform().localScale(), Vector3(1, 1, 1)) << m->name();
    // Grown by 1.22 s; then 0.2 s, and per other model a 0.2 s pause and 0.5 s of shrinking: 2.82 s.
    Advance(1.45);
    // At about 2.75 s the first model has been at zero since 2.12 s, while the last one shrinks
    // until 2.82 s, so neither has been deactivated.
    EXPECT_TRUE(models[2]->activeSelf()) << "put away only when the last one has shrunk";
    EXPECT_EQ(models[0]->transform().localScale(), Vector3(0, 0, 0));
    Advance(0.15);
    EXPECT_FALSE(models[0]->activeSelf());
    EXPECT_TRUE(models[1]->activeSelf());
    EXPECT_FALSE(models[2]->activeSelf());
    EXPECT_EQ(models[1]->transform().localScale(), Vector3(1, 1, 1));

    EventManager::InvokeActivateModel(0);
    // Still inside the 0.5 s shrink of the first switch, so the second request kills it in its
    // first phase.
    Advance(0.3);
    EventManager::InvokeActivateModel(2);
    // Longer than a full switch of about 2.82 s. Had the first switch survived, it would have put
    // away model 2 as well.
    Advance(3.5);
    EXPECT_FALSE(models[0]->activeSelf()) << "the first switch was killed before it put anything away";
    EXPECT_FALSE(models[1]->activeSelf());
    EXPECT_TRUE(models[2]->activeSelf());
}

TEST_F(LabBenchTest, TheStepperWalksItsGroupsForwardBackAndStraightToAPosition) {
    Build(0);
    // Gives the run up from Start time to finish before the first check.
    Advance(0.25);
    std::vector<GameObject*> stages, cards;
    for (int i = 0; i < 3; ++i) {
        stages.push_back(UiDriver::Find("Stage" + std::to_string(i)));
        cards.push_back(UiDriver::Find("Card" + std::to_string(i)));
    }
    // One character per position, marked only when the stage is active and the card is at full
    // scale, so the two groups must agree.
    auto shown = [&] {
        std::string s;
        for (int i = 0; i < 3; ++i)
            s +=
                stages[i]->activeSelf() && cards[i]->transform().localScale() == Vector3(1, 1, 1) ? "#" : "-";
        return s;
    };
    EXPECT_EQ(shown(), "--#") << "the start position runs up";
    auto* manager = UiDriver::Find("Steps")->GetComponent<ObjectRunnerManager>();
    // Each case continues from where the last one ended: from 2 to 1, back to 2, straight to 0,
    // then on to 1.
    const struct {
        int pressed;
        int current;
        const char* shown;
        const char* why;
    } cases[] = {
        {2, 1, "-#-", "the last position pressed again steps back"},
        {1, 2, "--#", "another position pressed again steps forward"},
        {0, 0, "#--", "a different position is reached at once"},
        {0, 1, "-#-", "the first position again steps forward"},
    };
    for (const auto& c : cases) {
        manager->ChangeScaledObject(c.pressed);
        Advance(0.25);
        EXPECT_EQ(manager->currentScaledObjectIndex, c.current) << c.why;
        EXPECT_EQ(shown(), c.shown) << c.why;
    }
}

TEST_F(LabBenchTest, RunnerOperations) {
    auto& lamp = GameObject::Create("Lamp");
    auto& activator = lamp.AddComponent<ObjectActivator>();
    activator.reverseMode = true;
    activator.Toggle(true);
    EXPECT_FALSE(lamp.activeSelf()) << "reverse mode swaps the two";
    activator.Toggle(false);
    EXPECT_TRUE(lamp.activeSelf());

    auto& toggler = GameObject::Create("Switch").AddComponent<ObjectToggler>();
    // Three calls flip an active object to off, on and off again, whatever their direction.
    toggler.RunUP();
    toggler.RunDown();
    toggler.RunDown();
    EXPECT_FALSE(toggler.gameObject().activeSelf());

    auto& card = GameObject::Create("Card").AddComponent<ObjectScaler>();
    card.scaleUpTarget = Vector3(2, 2, 2);
    card.scaleDownTarget = Vector3(0, 0, 0);
    card.scaleUpDuration = 0.3f;
    card.scaleDownDuration = 0.2f;
    card.RunDownUp();
    float lowest = 1.0f;
    // Full shrinkage lasts only a moment before the way up begins, so the minimum is sampled every
    // frame instead of checking at one point in time.
    for (int frame = 0; frame < 25; ++frame) {
        Step();
        lowest = std::min(lowest, card.transform().localScale().x);
    }
    EXPECT_EQ(lowest, 0.0f) << "down first";
    Advance(0.3);
    EXPECT_EQ(card.transform().localScale(), Vector3(2, 2, 2));
    // The down run is cut off after 0.05 of its 0.2 s, the up run gets its full 0.3 s, and the
    // last down run must then end at zero.
    card.RunDown();
    Advance(0.05);
    card.RunUP();
    Advance(0.35);
    card.RunDown();
    Advance(0.21);
    EXPECT_EQ(card.transform().localScale(), Vector3(0, 0, 0))
        << "a later run replaces the one still running";

    auto& start = GameObject::Create("Start");
    auto& end = GameObject::Create("End");
    auto& cart = GameObject::Create("Cart").AddComponent<ObjectTrasmitter>();
    cart.primaryTransform = &start.transform();
    cart.destinationTransform = &end.transform();
    cart.moveToDestinationDuration = 0.2f;
    cart.moveToPrimaryTransform = 0.2f;
    end.transform().SetPosition(Vector3(4, 0, 0));
    cart.RunUP();
    // Moved after the call, to show that the cart heads for 4, the position read when RunUP was
    // called, and not for 8.
    end.transform().SetPosition(Vector3(8, 0, 0));
    Advance(0.3);
    EXPECT_EQ(cart.transform().position(), Vector3(4, 0, 0)) << "where the destination was at the call";
    cart.RunDown();
    Advance(0.3);
    EXPECT_EQ(cart.transform().position(), Vector3(0, 0, 0));

    auto& waiter = GameObject::Create("Waiter").AddComponent<ObjectWaiter>();
    waiter.delayRunUp = 0.5f;
    int ups = 0;
    waiter.RunUpEvent.AddListener([&] { ++ups; });
    // Calls at 0 and 0.3 s with a 0.5 s delay fire at 0.5 and 0.8 s, so the checks at 0.55 and
    // 0.85 s see one and then two. A shared timer restarted by the second call would still show
    // none at the first check.
    waiter.RunUP();
    Advance(0.3);
    waiter.RunUP();
    Advance(0.25);
    EXPECT_EQ(ups, 1);
    Advance(0.3);
    EXPECT_EQ(ups, 2) << "each call waits on its own";
}

}  // namespace
}  // namespace lab::framework
