/*
 * Drives the quest runner through the static event hubs and a clock advanced by hand, and checks
 * it mainly by the text log its events leave behind. The first fixture subscribes to the outgoing
 * events, builds quests from named objectives and starts a runner; tests then report objectives by
 * name and let time pass between the reports. The second fixture adds a recording mission service
 * and a stored mission record, so that whole runs can be checked for completion kind and backend
 * report. A quest has to be built before its objectives can be reported by name.
 */
#include "experiment_framework/quest/quest_manager.h"

#include <gtest/gtest.h>

#include "testing/lab_test.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/test_support.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/register_experiment_framework_types.h"
#include "experiment_framework/view_mode/change_view_mode.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/layer_infra_installer.h"
#include "services/experiments/retrieve_experiment_service.h"
#include "services/missions/mission_service.h"

namespace lab::framework {
namespace {

using engine::LogLevel;

class QuestManagerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        SetupLayer();
        // Subscribed before any test starts a runner, so the first announcement is logged too. The
        // entry carries its time: A announced 0.05 s after the start reads "current A @50".
        QuestEventManager::CurrentObjectiveChanged.Add([this](std::shared_ptr<QuestObjectiveSO> o) {
            events.push_back("current " + o->ObjectiveId->ID + " @" + Millis());
        });
        QuestEventManager::ObjectiveStepChanged.Add([this](std::shared_ptr<QuestObjectiveSO> o) {
            events.push_back("step " + o->ObjectiveId->ID + " " + std::to_string(o->CurrentStep));
        });
        // This event has no payload, so "ui" shows only that it was raised and where it falls
        // among the other events.
        QuestEventManager::UpdateUiElements.Add([this] { events.push_back("ui"); });
        QuestEventManager::QuestSOInitialize.Add(
            [this](std::shared_ptr<QuestSO>) { events.push_back("init @" + Millis()); });
        // The float and the last argument are left out of the text, so an expected string depends
        // on the mode and the count alone.
        QuestEventManager::QuestIsComplete.Add([this](QuestModeEnum mode, int count, float, auto) {
            events.push_back("complete " + std::string(ToString(mode)) + " " + std::to_string(count));
        });
    }

    // Milliseconds since the runner started, rounded to the frame.
    std::string Millis() const {
        // Rounding keeps the text stable: a difference of 0.0499999 s gives 50, where truncation
        // would give 49.
        return std::to_string(std::lround((engine::Time::time() - start) * 1000.0));
    }

    // Makes a new id on every call and does not enter it in `ids`. The caller has to keep the
    // result, as the stranger "Z" is kept below.
    std::shared_ptr<ObjectiveID> Id(const std::string& name) {
        auto id = std::make_shared<ObjectiveID>();
        id->ID = name;
        engine::AssetDatabase::Get().Add("ids/" + name, id);
        return id;
    }

    // Objectives are new on each call, so no done flag carries over from an earlier quest, while
    // ids are reused by name. `stepsOfSecond` reaches only the objective at index 1, and only if
    // it is above zero and the quest has at least two objectives.
    std::shared_ptr<QuestSO> Quest(const std::vector<std::string>& names, int stepsOfSecond = 0) {
        auto quest = std::make_shared<QuestSO>();
        for (const auto& name : names) {
            auto objective = std::make_shared<QuestObjectiveSO>();
            // Reusing the id lets a report made by name carry the very object the quest holds,
            // also when a test builds several quests with an "A".
            if (!ids.contains(name)) ids[name] = Id(name);
            objective->ObjectiveId = ids[name];
            objective->ObjectiveTitle = name;
            quest->Objectives.push_back(objective);
        }
        if (stepsOfSecond > 0 && quest->Objectives.size() > 1)
            quest->Objectives[1]->TotalSteps = stepsOfSecond;
        return quest;
    }

    // The object stays inactive until the quest is assigned, because activation begins the run and
    // warns when no quest is set. The returned reference is valid only while the game object
    // lives.
    QuestManager& Start(std::shared_ptr<QuestSO> quest) {
        auto& object = engine::GameObject::Create("Quest");
        object.SetActive(false);
        auto& runner = object.AddComponent<QuestManager>();
        runner.quest = std::move(quest);
        // Taken right before activation, so that logged times count from the start of this run and
        // not from the start of the process.
        start = engine::Time::time();
        object.SetActive(true);
        return runner;
    }

    // `at` throws for a name that no Quest call has introduced, so a mistyped name fails the test
    // instead of reporting a new id.
    void Ordered(const std::string& name) { QuestEventManager::InvokeDoneTheQuestObjective(ids.at(name)); }
    void Unordered(const std::string& name) {
        QuestEventManager::InvokeDoneObjectiveWithoutOrder(ids.at(name));
    }

    std::map<std::string, std::shared_ptr<ObjectiveID>> ids;
    std::vector<std::string> events;
    double start = 0;
};

// A is reported at 0.1 s and B is announced at 0.15 s, hence "@150"; B is reported at 0.2 s and C
// follows at 0.25 s. The "ui" of a finished objective comes before the next announcement, and
// after C it comes before the completion.
TEST_F(QuestManagerTest, OrderedReportsMoveTheCurrentObjectiveEachAnnouncedFiftyMillisecondsLater) {
    Start(Quest({"A", "B", "C"}));
    Advance(0.1);
    Ordered("A");
    Advance(0.1);
    Ordered("B");
    Advance(0.1);
    Ordered("C");
    Advance(0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"current A @50", "init @50", "ui", "current B @150", "ui",
                                                "current C @250", "ui", "complete Ganjeh 0"}));
}

TEST_F(QuestManagerTest, RefusedReportsAreDroppedWithTheirLine) {
    engine::LogCapture log;
    auto& runner = Start(Quest({"A", "B", "C"}));
    Ordered("A");  // before the first objective is announced
    EXPECT_EQ(log.Count(LogLevel::Info, "Ais not current objective"), 1u);
    Advance(0.1);
    // A is current but still open, so the refusal names A, the objective that blocks, and not the
    // reported B.
    Ordered("B");
    EXPECT_EQ(log.Count(LogLevel::Info, "previous objectives are not done, ObjectiveID : A"), 1u);
    Ordered("A");
    Advance(0.01);
    Ordered("B");  // A is still current for 0.05 s
    EXPECT_EQ(log.Count(LogLevel::Info, "Bis not current objective"), 1u);
    // This passes the 0.05 s wait, so B is current now. That it is still open shows that the
    // earlier report was dropped.
    Advance(0.1);
    EXPECT_FALSE(runner.quest->Objectives[1]->IsDone) << "a refused report is never queued";
    Ordered("B");
    EXPECT_TRUE(runner.quest->Objectives[1]->IsDone);

    auto stranger = Id("Z");
    QuestEventManager::InvokeDoneTheQuestObjective(stranger);
    EXPECT_EQ(log.Count(LogLevel::Info, "ObjectiveID not found"), 1u);
    QuestEventManager::InvokeDoneTheQuestObjective(nullptr);
    EXPECT_EQ(log.Count(LogLevel::Info, "ObjectiveID is null"), 1u);
    const auto ui = std::count(events.begin(), events.end(), "ui");
    Ordered("A");
    EXPECT_EQ(log.Count(LogLevel::Info, "Objective is null"), 0u)
        << "A is no longer current: refused earlier";
    // An unordered report skips the check for the current objective, so it gets as far as the
    // search for an open objective and ends there, since A is done.
    Unordered("A");
    EXPECT_EQ(log.Count(LogLevel::Info, "Objective is null"), 1u);
    EXPECT_EQ(std::count(events.begin(), events.end(), "ui"), ui) << "a repeated report raises nothing";
}

TEST_F(QuestManagerTest, UnorderedReportsKeepTheCurrentObjectiveOnceTheLastIsDone) {
    auto& runner = Start(Quest({"A", "B", "C"}));
    Advance(0.1);
    // Drops the first announcement, so that the comparison below sees only what the unordered
    // reports raise.
    events.clear();
    Unordered("C");
    Advance(0.1);
    Unordered("B");
    Advance(0.1);
    EXPECT_TRUE(runner.quest->Objectives[0]->IsCurrentObjective);
    EXPECT_EQ(events, (std::vector<std::string>{"ui", "ui"})) << "the last done: nothing moves";
    Unordered("A");
    Advance(0.1);
    EXPECT_EQ(events.back(), "complete Ganjeh 0");
}

// A was current when it was reported, so the runner moves on to B, the first open objective.
// Finishing C leaves B open, which keeps the quest incomplete.
TEST_F(QuestManagerTest, UnorderedReportOfTheFirstMakesTheNextOpenOneCurrent) {
    auto& runner = Start(Quest({"A", "B", "C"}));
    Advance(0.1);
    Unordered("A");
    Advance(0.1);
    Unordered("C");
    Advance(0.1);
    EXPECT_TRUE(runner.quest->Objectives[1]->IsCurrentObjective);
    EXPECT_FALSE(runner.isCompleted);
}

TEST_F(QuestManagerTest, AStepObjectiveCountsItsStepsThenMovesOn) {
    engine::LogCapture log;
    auto& runner = Start(Quest({"A", "S", "C"}, 3));
    Advance(0.1);
    Ordered("A");
    Advance(0.1);
    events.clear();
    // All three reports come at 0.2 s with no time between them and are accepted, because S stays
    // current until its third step. C follows 0.05 s later, at 250 ms. Steps raise no "ui".
    for (int i = 0; i < 3; ++i) Ordered("S");
    Advance(0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"step S 1", "step S 2", "step S 3", "current C @250"}));
    EXPECT_TRUE(runner.quest->Objectives[1]->IsDone);
    Unordered("S");
    EXPECT_EQ(log.Count(LogLevel::Info, "Objective is null"), 1u);
}

// At 0.15 s only B has been applied, its wait having ended at 0.1 s. A's wait ends at 0.2 s. Its
// ordered report was sent before anything was current and still counts, because the order is
// checked at the end of the wait.
TEST_F(QuestManagerTest, DelayedReportsApplyTheirRulesWhenTheWaitEnds) {
    auto& runner = Start(Quest({"A", "B"}));
    QuestEventManager::InvokeDoneTheObjectiveWithDelay(ids["A"], 0.2f);  // A is current by then
    QuestEventManager::InvokeDoneTheObjectiveWithDelayWithoutOrder(ids["B"], 0.1f);
    Advance(0.15);
    EXPECT_TRUE(runner.quest->Objectives[1]->IsDone);
    EXPECT_FALSE(runner.quest->Objectives[0]->IsDone);
    Advance(0.1);
    EXPECT_TRUE(runner.isCompleted);
}

TEST_F(QuestManagerTest, CompletionIsRaisedOnceAndLeavingTheSceneResetsTheRunState) {
    auto& runner = Start(Quest({"A"}));
    Advance(0.1);
    Ordered("A");
    Unordered("A");
    EXPECT_EQ(std::count(events.begin(), events.end(), "complete Ganjeh 0"), 1);
    // Keeps the quest alive past the runner, whose reference must not be used after the
    // destruction below.
    auto quest = runner.quest;
    engine::Object::DestroyImmediate(runner.gameObject());
    EXPECT_FALSE(quest->Objectives[0]->IsDone);
    EXPECT_FALSE(quest->Objectives[0]->IsCurrentObjective);
    EXPECT_EQ(quest->Objectives[0]->CurrentStep, 0);
    // The fixture does not subscribe to this event, so a count of zero shows that the runner has
    // removed its own handler.
    EXPECT_EQ(QuestEventManager::DoneTheQuestObjective.Count(), 0u);
}

// With no objective to finish, the completion is not raised either.
TEST_F(QuestManagerTest, AnEmptyQuestIsAnnouncedAndMakesNothingCurrent) {
    Start(Quest({}));
    Advance(0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"init @50"}));
}

TEST_F(QuestManagerTest, ARunnerWithoutQuestWarnsAndIgnoresReports) {
    engine::LogCapture log;
    Start(nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, "The QuestSO is not assigned"), 1u);
    QuestEventManager::InvokeDoneTheQuestObjective(Id("A"));
    Advance(0.1);
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace lab::framework

namespace lab::framework {
namespace {

// Records what the runner reports; answers at once, or throws when asked to.
class RecordingMissionService : public MissionService {
  public:
    // Hands back `refreshed`, which is null until a test sets it.
    engine::Task<std::shared_ptr<RetrieveMissionModel>> RetrieveMission(std::string experimentId) override {
        retrieved.push_back(experimentId);
        return engine::Task<std::shared_ptr<RetrieveMissionModel>>::FromResult(refreshed);
    }
    engine::Task<std::shared_ptr<MissionCompletedModel>> MissionCompleted(std::string experimentId,
                                                                          std::string itemType) override {
        // Recorded before the failure branch, so a failing report is still listed. The failure
        // travels inside the returned task and is not thrown by the call itself.
        completed.push_back(experimentId + " " + itemType);
        if (fail)
            return engine::Task<std::shared_ptr<MissionCompletedModel>>::FromException(
                std::make_exception_ptr(std::runtime_error("no answer")));
        return engine::Task<std::shared_ptr<MissionCompletedModel>>::FromResult(
            std::make_shared<MissionCompletedModel>());
    }
    std::vector<std::string> completed;
    std::vector<std::string> retrieved;
    std::shared_ptr<RetrieveMissionModel> refreshed;
    bool fail = false;
};

class RecordingExperimentService : public RetrieveExperimentService {
  public:
    engine::Task<std::shared_ptr<ExperimentModel>> GetExperimentById(std::string) override {
        return engine::Task<std::shared_ptr<ExperimentModel>>::FromResult(nullptr);
    }
};

class QuestCompletionTest : public QuestManagerTest {
  protected:
    void SetUp() override {
        QuestManagerTest::SetUp();
        missions = std::make_shared<RecordingMissionService>();
        ServiceLocator::RegisterService<MissionService>(missions);
        ServiceLocator::RegisterService<RetrieveExperimentService>(
            std::make_shared<RecordingExperimentService>());
        data = ServiceLocator::FindService<IDataManager>();
        data->SetValue<SelectedExperimentId>(std::string("exp-1"));
    }

    // The items keep the order 3d, ar, cube, which the refresh test relies on when it reads
    // Items[0]. Only the completed flags differ between records.
    static std::shared_ptr<RetrieveMissionModel> Record(bool done3d, bool doneAr, bool doneCube) {
        auto record = std::make_shared<RetrieveMissionModel>();
        record->Items = {{"3d", 10, 1, 5, done3d}, {"ar", 10, 1, 5, doneAr}, {"cube", 10, 1, 5, doneCube}};
        return record;
    }

    // Runs a one-objective quest to its end in `viewMode`, its flags raised as ChangeViewMode does.
    void Complete(int viewMode) {
        // The mode is set before the runner starts, and the flags are raised after it, when the
        // runner can hear them. Mode 7 matches none of the tests below and so raises no true flag.
        ChangeViewMode::viewMode = viewMode;
        auto& runner = Start(Quest({"A"}));
        EventManager::InvokeIsARMode(viewMode == 1 || viewMode == 2);
        EventManager::InvokeIsCubeARMode(viewMode == 3);
        if (viewMode == 0) EventManager::InvokeIs3DMode(true);
        Advance(0.1);
        Ordered("A");
        Advance(0.1);
        // Removes the runner, so that the next run in the same test has a single listener for "A".
        engine::Object::DestroyImmediate(runner.gameObject());
    }

    std::shared_ptr<RecordingMissionService> missions;
    std::shared_ptr<IDataManager> data;
};

TEST_F(QuestCompletionTest, TheCompletionKindComesFromTheStoredRecordAndTheView) {
    struct Case {
        std::shared_ptr<RetrieveMissionModel> record;
        int viewMode;
        std::string event;
        std::vector<std::string> reported;
    };
    // The number after the kind counts the items already completed in the stored record. A kind
    // becomes a repeat when the item of its own view is among them, and all three give
    // FullyCompleteRepeat 3, which still reports the item of the view. A record without items
    // counts as nothing completed, while a null record gives Ganjeh and no report.
    const Case cases[] = {
        {Record(true, false, false), 0, "complete Mode3DRepeat 1", {"exp-1 3d"}},
        {Record(false, false, false), 0, "complete Mode3D 0", {"exp-1 3d"}},
        {Record(false, true, false), 2, "complete ARModeRepeat 1", {"exp-1 ar"}},
        {Record(false, false, false), 1, "complete ARMode 0", {"exp-1 ar"}},
        {Record(false, false, true), 3, "complete CubeModeRepeat 1", {"exp-1 cube"}},
        {Record(true, true, true), 1, "complete FullyCompleteRepeat 3", {"exp-1 ar"}},
        {std::make_shared<RetrieveMissionModel>(), 0, "complete Mode3D 0", {"exp-1 3d"}},
        {nullptr, 0, "complete Ganjeh 0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        events.clear();
        missions->completed.clear();
        data->SetValue<CurrentMission>(c.record);
        Complete(c.viewMode);
        EXPECT_EQ(std::count(events.begin(), events.end(), c.event), 1);
        EXPECT_EQ(missions->completed, c.reported);
    }
}

TEST_F(QuestCompletionTest, TheRefreshKeepsAGoodRecordAndAFailingReportBreaksNothing) {
    data->SetValue<CurrentMission>(Record(false, false, false));
    missions->refreshed = std::make_shared<RetrieveMissionModel>();  // an error body parsed: no items
    Complete(0);
    ASSERT_NE(data->GetValue<CurrentMission>().Value, nullptr);
    EXPECT_EQ(data->GetValue<CurrentMission>().Value->Items.size(), 3u)
        << "an item-less refresh is not stored";

    missions->refreshed = Record(true, false, false);
    Complete(0);
    EXPECT_TRUE(data->GetValue<CurrentMission>().Value->Items[0].Completed);

    missions->fail = true;
    engine::LogCapture log;
    Complete(0);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "The mission report ended: no answer"), 1u);
    // Runs on a little, so that anything left over from the failed report would show up inside
    // this test.
    Step(3);
}

// A record is stored, so the missing view flag is what holds the report back here.
TEST_F(QuestCompletionTest, NoViewFlagMeansNoReportWithAnEmptyType) {
    engine::LogCapture log;
    data->SetValue<CurrentMission>(Record(false, false, false));
    Complete(7);
    EXPECT_TRUE(missions->completed.empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no mission type"), 1u);
}

}  // namespace
}  // namespace lab::framework
