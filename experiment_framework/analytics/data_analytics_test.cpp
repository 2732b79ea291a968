/*
 * Drives a real DataAnalyticsManager through hub events and inspects the JSON it would upload. The
 * fixture registers an uploader that keeps what it receives and ties the clock to engine time, so
 * Advance moves the timestamps as well. A test creates a manager, steps once, raises events, and
 * then destroys the manager or quits, because the upload happens only when a stay ends.
 */
#include "experiment_framework/analytics/data_analytics_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "experiment_framework/hubs/data_analytics_event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "services/analytics/analytics_service.h"
#include "testing/lab_test.h"

namespace lab::framework {
namespace {

using DataAnalyticsNameSpace::CameraMode;
using DataAnalyticsNameSpace::CameraMovement;
using engine::DateTime;
using engine::Json;
using Hub = DataAnalyticsEventManager;

// Keeps the uploads in sending order, so the size of `sent` shows how many stays were sent.
class RecordingAnalytics : public AnalyticsService {
  public:
    std::vector<Json> sent;
    void SendAnalyticsEvent(Json data) override { sent.push_back(std::move(data)); }
};

// Scene time on a local clock at +03:30, so every "now" in a record is predictable.
DateTime At(double seconds) {
    // The last argument is the offset in minutes: 210 / 60 = 3.5 hours.
    auto base = *DateTime::FromCivil(2026, 3, 5, 14, 7, 9, 0, engine::DateTimeKind::Local, 210);
    // Rounds to whole milliseconds before converting to ticks: the cast cuts off the fraction, so
    // 0.5 is added first. For example 0.0167 s gives 16.7 + 0.5 = 17.2, hence 17 ms. This holds
    // for times from zero up.
    base.ticks += static_cast<std::int64_t>(seconds * 1000 + 0.5) * (DateTime::kTicksPerSecond / 1000);
    return base;
}

class AnalyticsTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        SetupLayer();
        ServiceLocator::RegisterService<AnalyticsService>(uploads);
        // Engine time is read on each call and not captured here, so timestamps follow the steps
        // of the test.
        engine::Time::SetNowSource([] { return At(engine::Time::time()); });
    }
    void TearDown() override {
        // The clock source is set through a static call and would outlive the test, so it is taken
        // away again.
        engine::Time::SetNowSource({});
        LabTest::TearDown();
    }

    DataAnalyticsManager& Manager(const char* name = "Lens") {
        auto& manager = engine::GameObject::Create("Analytics").AddComponent<DataAnalyticsManager>();
        manager.exprimentName = name;
        return manager;
    }
    static std::shared_ptr<QuestObjectiveSO> Objective(const char* title) {
        auto objective = std::make_shared<QuestObjectiveSO>();
        objective->ObjectiveTitle = title;
        return objective;
    }
    // Uses the same rounding as the clock, so expected and recorded texts can be compared exactly.
    static std::string Iso(double seconds) { return At(seconds).ToIsoString(); }

    std::shared_ptr<RecordingAnalytics> uploads = std::make_shared<RecordingAnalytics>();
};

TEST_F(AnalyticsTest, AThreeDimensionalStayWithoutInputSendsTheGoldenRecord) {
    auto& manager = Manager();
    Step();
    Hub::InvokeModeGameChanged(ModeGame::Mode3D);
    Advance(1.5);
    // Non-ASCII titles also check that such text reaches the JSON unchanged. The second objective,
    // 2.25 s later, closes the first.
    QuestEventManager::InvokeCurrentObjectiveChanged(Objective("عدسی را بردار"));
    Advance(2.25);
    QuestEventManager::InvokeCurrentObjectiveChanged(Objective("تصویر را ببین"));
    Advance(1);
    engine::Object::Destroy(manager.gameObject());
    // Destroy takes effect during this step; the record is sent from OnDestroy, so `sent` must not
    // be read earlier.
    Step();

    ASSERT_EQ(uploads->sent.size(), 1u);
    EXPECT_TRUE(engine::testing::MatchesGolden(
        uploads->sent[0].dump(2) + "\n", "experiment_framework/analytics/testdata/stay_3d_no_input.json"));
    EXPECT_EQ(ServiceLocator::FindService<IDataManager>()->GetValue<IsExperimentStart>().Value, 1)
        << "the stay marks the experiment as started";
}

TEST_F(AnalyticsTest, TheRecordFollowsPanelsCameraModesAndTheGoalPanel) {
    auto& manager = Manager();
    Step();
    Hub::InvokeModeGameChanged(ModeGame::MarkerLess);  // view mode 1, the marker view
    EXPECT_TRUE(manager.Analytics.data.countToggleArAndRotate.empty()) << "AR does not start in rotating";
    Advance(1);
    Hub::InvokeModePanelChanged(ActivePanelButtonMod::CheckList);
    Advance(1);
    Hub::InvokeModePanelChanged(ActivePanelButtonMod::Guid);
    Hub::InvokeTogglePanAndRotateChanged(PanStatus::Pan);
    Advance(1);
    Hub::InvokeTogglePanAndRotateChanged(PanStatus::None);
    // Read before time advances again, so it equals the end that None has just stamped on the pan.
    const double panEnd = engine::Time::time();
    Advance(1);
    Hub::InvokeTogglePanAndRotateChanged(PanStatus::None);  // nothing open: no change
    Hub::InvokeCameraMovement({CameraMode::Zoom, At(0.5), At(0.75)});
    Hub::InvokeShowGoalPanel();
    Advance(1);
    Hub::InvokeShowEndPanel();
    Hub::InvokeContinue();
    // No frame passes between this reading and DestroyImmediate, so the stay and the open Guid
    // panel end at exactly this time.
    const double end = engine::Time::time();
    engine::Object::DestroyImmediate(manager.gameObject());

    ASSERT_EQ(uploads->sent.size(), 1u);
    const Json& r = uploads->sent[0];
    EXPECT_EQ(r["timeInMode"]["modeGame"], 1);
    ASSERT_EQ(r["activeButtonPanel"].size(), 2u);
    EXPECT_EQ(r["activeButtonPanel"][0]["mod"], 2);
    // Equal because one clock reading closes the first panel and opens the second.
    EXPECT_EQ(r["activeButtonPanel"][0]["endTime"], r["activeButtonPanel"][1]["startTime"]);
    EXPECT_EQ(r["activeButtonPanel"][1]["endTime"], Iso(end)) << "the open panel closes with the stay";
    ASSERT_EQ(r["countToggleArAndRotate"].size(), 1u);
    EXPECT_EQ(r["countToggleArAndRotate"][0]["isPan"], true);
    EXPECT_EQ(r["countToggleArAndRotate"][0]["endTime"], Iso(panEnd))
        << "the first None closes the pan; the second finds it closed";
    EXPECT_EQ(r["cameraMovement"][0]["cameraMode"], 2);
    EXPECT_EQ(r["goalPanelData"]["clickContinue"], true);
    EXPECT_EQ(r["goalPanelData"]["clickGoal"], false);
    // The goal was never clicked, so the time is written as the zero date although other goal
    // events created the object.
    EXPECT_EQ(r["goalPanelData"]["timeClickGoal"], "0001-01-01T00:00:00");
    // No quest event came in this stay, so the list was never made and is written as null.
    EXPECT_EQ(r["questStatusList"], nullptr);
}

TEST_F(AnalyticsTest, QuitSendsExactlyOneRecord) {
    Manager();
    Step();
    Hub::InvokeModeGameChanged(ModeGame::Cube);
    Step();
    // Quit runs OnApplicationQuit and then OnDestroy; the first upload clears the stay, so the
    // second call only logs.
    engine::Runtime::Get().Quit();
    EXPECT_EQ(uploads->sent.size(), 1u);
    EXPECT_TRUE(log().Contains("Current Mode is null")) << "the second end finds no stay";
}

TEST_F(AnalyticsTest, EventsBeforeTheStayOnlyWarn) {
    auto& manager = Manager();
    Step();
    Hub::InvokeModePanelChanged(ActivePanelButtonMod::Controller);
    // Called directly to reach the guard in EndMode: with no mode chosen there is no stay, so it
    // warns and uploads nothing.
    manager.Analytics.EndMode();
    EXPECT_TRUE(log().Contains("_current Mod is null, cannot record active button interaction."));
    EXPECT_TRUE(log().Contains("Current Mode is null"));
    EXPECT_TRUE(uploads->sent.empty());
}

}  // namespace
}  // namespace lab::framework
