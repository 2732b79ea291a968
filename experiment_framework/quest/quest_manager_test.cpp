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

namespace lab::framework {
namespace {

using engine::LogLevel;

class QuestManagerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        SetupLayer();
        QuestEventManager::CurrentObjectiveChanged.Add([this](std::shared_ptr<QuestObjectiveSO> o) {
            events.push_back("current " + o->ObjectiveId->ID + " @" + Millis());
        });
        QuestEventManager::ObjectiveStepChanged.Add([this](std::shared_ptr<QuestObjectiveSO> o) {
            events.push_back("step " + o->ObjectiveId->ID + " " + std::to_string(o->CurrentStep));
        });
        QuestEventManager::UpdateUiElements.Add([this] { events.push_back("ui"); });
        QuestEventManager::QuestSOInitialize.Add(
            [this](std::shared_ptr<QuestSO>) { events.push_back("init @" + Millis()); });
        QuestEventManager::QuestIsComplete.Add([this](QuestModeEnum mode, int count, float, auto) {
            events.push_back("complete " + std::string(ToString(mode)) + " " + std::to_string(count));
        });
    }

    // Milliseconds since the runner started, rounded to the frame.
    std::string Millis() const {
        return std::to_string(std::lround((engine::Time::time() - start) * 1000.0));
    }

    std::shared_ptr<ObjectiveID> Id(const std::string& name) {
        auto id = std::make_shared<ObjectiveID>();
        id->ID = name;
        engine::AssetDatabase::Get().Add("ids/" + name, id);
        return id;
    }

    std::shared_ptr<QuestSO> Quest(const std::vector<std::string>& names, int stepsOfSecond = 0) {
        auto quest = std::make_shared<QuestSO>();
        for (const auto& name : names) {
            auto objective = std::make_shared<QuestObjectiveSO>();
            objective->ObjectiveId = ids[name] = Id(name);
            objective->ObjectiveTitle = name;
            quest->Objectives.push_back(objective);
        }
        if (stepsOfSecond > 0 && quest->Objectives.size() > 1)
            quest->Objectives[1]->TotalSteps = stepsOfSecond;
        return quest;
    }

    QuestManager& Start(std::shared_ptr<QuestSO> quest) {
        auto& object = engine::GameObject::Create("Quest");
        object.SetActive(false);
        auto& runner = object.AddComponent<QuestManager>();
        runner.quest = std::move(quest);
        start = engine::Time::time();
        object.SetActive(true);
        return runner;
    }

    void Ordered(const std::string& name) { QuestEventManager::InvokeDoneTheQuestObjective(ids.at(name)); }
    void Unordered(const std::string& name) {
        QuestEventManager::InvokeDoneObjectiveWithoutOrder(ids.at(name));
    }

    std::map<std::string, std::shared_ptr<ObjectiveID>> ids;
    std::vector<std::string> events;
    double start = 0;
};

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
    Ordered("B");
    EXPECT_EQ(log.Count(LogLevel::Info, "previous objectives are not done, ObjectiveID : A"), 1u);
    Ordered("A");
    Advance(0.01);
    Ordered("B");  // A is still current for 0.05 s
    EXPECT_EQ(log.Count(LogLevel::Info, "Bis not current objective"), 1u);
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
    Unordered("A");
    EXPECT_EQ(log.Count(LogLevel::Info, "Objective is null"), 1u);
    EXPECT_EQ(std::count(events.begin(), events.end(), "ui"), ui) << "a repeated report raises nothing";
}

TEST_F(QuestManagerTest, UnorderedReportsKeepTheCurrentObjectiveOnceTheLastIsDone) {
    auto& runner = Start(Quest({"A", "B", "C"}));
    Advance(0.1);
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
    for (int i = 0; i < 3; ++i) Ordered("S");
    Advance(0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"step S 1", "step S 2", "step S 3", "current C @250"}));
    EXPECT_TRUE(runner.quest->Objectives[1]->IsDone);
    Unordered("S");
    EXPECT_EQ(log.Count(LogLevel::Info, "Objective is null"), 1u);
}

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
    auto quest = runner.quest;
    engine::Object::DestroyImmediate(runner.gameObject());
    EXPECT_FALSE(quest->Objectives[0]->IsDone);
    EXPECT_FALSE(quest->Objectives[0]->IsCurrentObjective);
    EXPECT_EQ(quest->Objectives[0]->CurrentStep, 0);
    EXPECT_EQ(QuestEventManager::DoneTheQuestObjective.Count(), 0u);
}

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
