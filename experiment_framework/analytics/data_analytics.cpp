/*
 * Collects what happens during one stay in a view mode into the shared `data` member and turns it
 * into a single JSON upload. StartMode opens the stay, the event methods add to the record, and
 * EndMode stamps the end and hands over to SendData, which uploads and then empties `data`. A
 * non-null `data.timeInMode` means that a stay is running. Panel, pan/rotate and quest entries
 * form chains: a new entry closes the one before it with the same clock reading, so there is no
 * gap between them.
 */
#include "experiment_framework/analytics/data_analytics.h"

#include "engine/core/log.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "services/analytics/analytics_service.h"

namespace engine {

// Records are only written; a date-time read back keeps its default.
void JsonCodec<DateTime>::Read(const Json&, DateTime&, JsonReadContext&) {}

// Left empty like the date-time reader above: a movement that is read keeps the values it came
// with.
void JsonCodec<lab::framework::DataAnalyticsNameSpace::CameraMovement>::Read(const Json&, CameraMovement&,
                                                                             JsonReadContext&) {}

void JsonCodec<lab::framework::DataAnalyticsNameSpace::CameraMovement>::Write(const CameraMovement& v,
                                                                              Json& out) {
    out = Json::object();
    // Sent as a plain integer, so CameraMode::Zoom goes out as 2; renumbering the enumeration
    // would change the uploaded data.
    out["cameraMode"] = static_cast<std::int32_t>(v.cameraMode);
    JsonCodec<DateTime>::Write(v.startTime, out["startTime"]);
    JsonCodec<DateTime>::Write(v.endTime, out["endTime"]);
}

}  // namespace engine

namespace lab::framework::DataAnalyticsNameSpace {
namespace {

using engine::DateTime;

// An end before its start: the entry is still open.
bool Open(const DateTime& start, const DateTime& end) {
    // An end never set is the zero date, far before any real start, so the entry counts as open.
    // The comparison is strict: an entry that starts and ends at the same moment is closed.
    return end.ToUnixTime() < start.ToUnixTime();
}

// A pan/rotate entry is open while its end is still inside the first hour of the zero date.
bool Unset(const DateTime& end) {
    return end.ticks < 3600 * DateTime::kTicksPerSecond;
}

}  // namespace

// The strings here and in the Describe functions below are the member names on the wire, and the
// golden record in the test compares them as text. Renaming a C++ member is harmless as long as
// its string stays.
void TimeInMode::Describe(engine::Fields<TimeInMode>& f) {
    f.Field("experimentName", &TimeInMode::experimentName);
    f.Field("modeGame", &TimeInMode::modeGame);
    f.Field("startTime", &TimeInMode::startTime);
    f.Field("endTime", &TimeInMode::endTime);
}

void ActiveButtonPanel::Describe(engine::Fields<ActiveButtonPanel>& f) {
    f.Field("mod", &ActiveButtonPanel::mod);
    f.Field("startTime", &ActiveButtonPanel::startTime);
    f.Field("endTime", &ActiveButtonPanel::endTime);
}

void CountToggleArAndRotate::Describe(engine::Fields<CountToggleArAndRotate>& f) {
    f.Field("isPan", &CountToggleArAndRotate::isPan);
    f.Field("startTime", &CountToggleArAndRotate::startTime);
    f.Field("endTime", &CountToggleArAndRotate::endTime);
    f.Field("timeConsume", &CountToggleArAndRotate::timeConsume);
}

void GoalPanelData::Describe(engine::Fields<GoalPanelData>& f) {
    f.Field("timeShowGoal", &GoalPanelData::timeShowGoal);
    f.Field("timeShowPanelEnding", &GoalPanelData::timeShowPanelEnding);
    f.Field("timeClickGoal", &GoalPanelData::timeClickGoal);
    f.Field("clickGoal", &GoalPanelData::clickGoal);
    f.Field("clickExit", &GoalPanelData::clickExit);
    f.Field("clickContinue", &GoalPanelData::clickContinue);
}

void QuestStatus::Describe(engine::Fields<QuestStatus>& f) {
    f.Field("nameQuest", &QuestStatus::nameQuest);
    f.Field("startTime", &QuestStatus::startTime);
    f.Field("endTime", &QuestStatus::endTime);
}

void DataAnalyticsData::Describe(engine::Fields<DataAnalyticsData>& f) {
    f.Field("timeInMode", &DataAnalyticsData::timeInMode);
    f.Field("activeButtonPanel", &DataAnalyticsData::activeButtonPanel);
    f.Field("countToggleArAndRotate", &DataAnalyticsData::countToggleArAndRotate);
    // This member, cameraMovement and questStatusList stay absent until their first event, and are
    // then written as null instead of as an empty object or list.
    f.Field("goalPanelData", &DataAnalyticsData::goalPanelData);
    f.Field("cameraMovement", &DataAnalyticsData::cameraMovement);
    f.Field("questStatusList", &DataAnalyticsData::questStatusList);
}

void DataAnalytics::StartMode(const std::string& experimentName, ModeGame modeActivate) {
    // Marks the experiment as started before anything is recorded; without a registered data
    // manager the mark is skipped and the stay still begins.
    if (auto store = ServiceLocator::FindService<IDataManager>()) store->SetValue<IsExperimentStart>(1);
    // Must come before the new TimeInMode is made: it uploads the running stay and clears `data`.
    // Going from 3D to Cube without an explicit end therefore sends the 3D record here.
    if (data.timeInMode) EndMode();
    data.timeInMode = std::make_shared<TimeInMode>();
    data.timeInMode->experimentName = experimentName;
    data.timeInMode->modeGame = modeActivate;
    data.timeInMode->startTime = engine::Time::Now();
    // A 3D stay begins in rotating, so its first entry is opened here; in the other modes the list
    // waits for the first toggle. It has to follow EndMode, which would clear the entry.
    if (modeActivate == ModeGame::Mode3D) ToggleBetweenRotateAndPan(PanStatus::Rotate);
}

void DataAnalytics::EndMode() {
    if (!data.timeInMode) {
        engine::Log::Warning("Current Mode is null");
        return;
    }
    // Read once, so that the stay and its last panel end at exactly the same instant.
    const auto now = engine::Time::Now();
    data.timeInMode->endTime = now;
    if (!data.activeButtonPanel.empty()) {
        auto& last = data.activeButtonPanel.back();
        // Only the last panel can still be open, because AddActiveButtonMode closes the previous
        // one before it appends.
        if (Open(last.startTime, last.endTime)) last.endTime = now;
    }
    SendData();
}

void DataAnalytics::SendData() {
    // Fire and forget: a lost upload loses the record, nothing is retried.
    if (auto service = ServiceLocator::FindService<AnalyticsService>())
        service->SendAnalyticsEvent(engine::JsonModel::ToJson(data));
    // Runs whether or not a service took the record, and after ToJson has read it. It also makes
    // `timeInMode` null, which is why a second EndMode only warns.
    data = DataAnalyticsData{};
}

void DataAnalytics::AddActiveButtonMode(ActivePanelButtonMod mode) {
    if (!data.timeInMode) {
        engine::Log::Warning("_current Mod is null, cannot record active button interaction.");
        return;
    }
    const auto now = engine::Time::Now();
    // With CheckList opened at 1 s and Guid at 2 s, CheckList gets 1 to 2 and Guid starts at 2,
    // staying open until the next panel or EndMode.
    if (!data.activeButtonPanel.empty()) data.activeButtonPanel.back().endTime = now;
    data.activeButtonPanel.push_back({.mod = mode, .startTime = now, .endTime = {}});
}

void DataAnalytics::ToggleBetweenRotateAndPan(PanStatus panStatus) {
    const auto now = engine::Time::Now();
    auto& list = data.countToggleArAndRotate;
    if (panStatus == PanStatus::None) {
        // None closes the current entry without opening another. The Unset test keeps the first
        // end when None comes twice: a pan closed at 3 s still ends at 3 s after a None at 4 s.
        if (!list.empty() && Unset(list.back().endTime)) list.back().endTime = now;
        return;
    }
    if (!list.empty()) list.back().endTime = now;
    list.push_back({.isPan = panStatus == PanStatus::Pan, .startTime = now, .endTime = {}, .timeConsume = 0});
}

// Made on the first goal event, so later calls within the stay return the same object. The
// reference must not be kept past SendData, which drops the object.
GoalPanelData& DataAnalytics::Goal() {
    if (!data.goalPanelData) data.goalPanelData = std::make_shared<GoalPanelData>();
    return *data.goalPanelData;
}

void DataAnalytics::ShowGoalPanel() {
    // Showing the panel again overwrites the time, so the record holds the latest showing.
    Goal().timeShowGoal = engine::Time::Now();
}
void DataAnalytics::ShowEndPanel() {
    Goal().timeShowPanelEnding = engine::Time::Now();
}
void DataAnalytics::ClickOnGoal() {
    Goal().clickGoal = true;
    Goal().timeClickGoal = engine::Time::Now();
}
void DataAnalytics::ClickOnExit() {
    // Exit and continue are recorded as flags alone; of the three clicks, the goal click is the
    // one with a time.
    Goal().clickExit = true;
}
void DataAnalytics::ClickOnContinues() {
    Goal().clickContinue = true;
}

void DataAnalytics::QuestChange(const std::shared_ptr<QuestObjectiveSO>& objective) {
    if (!data.questStatusList) data.questStatusList.emplace();
    const auto now = engine::Time::Now();
    if (!data.questStatusList->empty()) data.questStatusList->back().endTime = now;
    // A null objective still closes the previous quest and opens an entry, with an empty name.
    data.questStatusList->push_back({.nameQuest = objective ? objective->ObjectiveTitle : std::string(),
                                     .startTime = now,
                                     .endTime = {}});
}

void DataAnalytics::CameraMovementChange(const CameraMovement& cameraMovement) {
    if (!data.cameraMovement) data.cameraMovement.emplace();
    // A movement arrives with its own start and end, so it is appended as it is, without reading
    // the clock or touching the entry before it.
    data.cameraMovement->push_back(cameraMovement);
}

}  // namespace lab::framework::DataAnalyticsNameSpace
