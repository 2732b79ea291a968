/*
 * Runs the experiment panel: it fetches an experiment with its mission and test levels, fills the
 * cards and media strip, and slides the panel in. Open is the main path and its order matters,
 * because later steps read members that earlier ones store; it sets _opened last, which unlocks
 * starting, tests, report and video. A fetch can outlast the panel or be overtaken by a newer one,
 * so the panel is locked again after a wait, and Open and SetupQuests also compare version
 * counters. Popup and tween callbacks hold references that are checked when they run. A
 * FinishQuest event fetches the levels again.
 */
#include "menus/experiment_panel/experiment_presenter.h"

#include <algorithm>
#include <exception>
#include <numeric>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/math/number_format.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/layout_rebuilder.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_message.h"
#include "infrastructure/popups/popup_static_text.h"
#include "infrastructure/service_locator.h"
#include "menus/experiment_panel/experiment_static_text.h"
#include "menus/experiment_panel/popup_open_quest_detail.h"
#include "menus/lab_report/lab_report_popups.h"
#include "menus/menu_popups.h"
#include "menus/navigation/menu_events.h"
#include "services/experiments/retrieve_report_service.h"
#include "services/missions/mission_service.h"
#include "services/video_player/video_player_service.h"

namespace lab {

namespace {

// Compared with the road-map model's scene in Open. A match hides the question and report buttons.
constexpr const char* kTutorialScenes[] = {"Tutorial3D", "TutorialAR"};

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (auto* o = object.Get()) o->SetActive(shown);
}

std::string ErrorText(const std::exception& e) {
    return e.what();
}

}  // namespace

void ExperimentPresenter::Start() {
    auto bind = [this](const engine::Ref<engine::Button>& button, void (ExperimentPresenter::*method)()) {
        if (auto* b = button.Get()) _clicks.push_back(b->onClick.AddListener(this, method));
    };
    // OnDestroy pairs the stored tokens with its own button list by position, so the order of
    // these three calls and of that list must stay the same.
    bind(experimentButton, &ExperimentPresenter::StartExperiment);
    bind(closePanel, &ExperimentPresenter::ClosePanel);
    bind(playVideo, &ExperimentPresenter::PlayVideo);
    _questsSystem = ServiceLocator::FindService<IExperimentQuestsSystem>();
    _experimentService = ServiceLocator::FindService<RetrieveExperimentService>();
    // From here on the panel receives bus events, until OnDestroy gives the place back.
    _events.Take(*this);
    _dataManager = ServiceLocator::FindService<IDataManager>();
}

void ExperimentPresenter::OnDestroy() {
    const std::vector<engine::Ref<engine::Button>> buttons{experimentButton, closePanel, playVideo};
    for (std::size_t i = 0; i < _clicks.size() && i < buttons.size(); ++i)
        if (auto* b = buttons[i].Get()) b->onClick.RemoveListener(_clicks[i]);
    _events.Release(*this);
}

void ExperimentPresenter::SetupExperimentPageInfo(RoadmapModel model) {
    Open(std::move(model)).Forget();
}

// The model is taken by value because it is read after several waits, when the caller's object may
// be gone.
engine::Task<void> ExperimentPresenter::Open(RoadmapModel model) {
    auto self = engine::WeakSelf(this);
    // Opening A gets version 1 and opening B version 2. If A's fetch returns after B began, 1
    // differs from 2 and A stops without touching the panel.
    const int version = ++_openingVersion;
    // Locks the panel's actions while its data is being replaced. They stay locked if this opening
    // ends early.
    _opened = false;
    // Looked up here as well: a home page may open the panel before the panel's own start ran.
    if (!_experimentService) _experimentService = ServiceLocator::FindService<RetrieveExperimentService>();
    if (!_questsSystem) _questsSystem = ServiceLocator::FindService<IExperimentQuestsSystem>();
    if (!_dataManager) _dataManager = ServiceLocator::FindService<IDataManager>();
    auto missions = ServiceLocator::FindService<MissionService>();
    // A local owner keeps the service alive through the waits even if the panel is destroyed
    // meanwhile.
    auto experiments = _experimentService;
    if (!experiments || !missions) co_return;

    std::shared_ptr<ExperimentModel> experiment;
    std::shared_ptr<RetrieveMissionModel> mission;
    try {
        engine::Task<std::shared_ptr<ExperimentModel>> fetch =
            experiments->GetExperimentById(model.ExperimentId);
        experiment = co_await fetch;
        if (!experiment) co_return;
        // Asked for only once the experiment has arrived, so a missing experiment costs no second
        // request.
        engine::Task<std::shared_ptr<RetrieveMissionModel>> missionFetch =
            missions->RetrieveMission(model.ExperimentId);
        mission = co_await missionFetch;
    } catch (const std::exception& e) {
        engine::Log::Warning("the experiment " + model.ExperimentId +
                             " could not be opened: " + ErrorText(e));
        co_return;
    }
    // After a wait the panel may no longer exist. From here on members are reached through me,
    // never through this.
    auto* me = self.Lock();
    if (!me || me->_openingVersion != version || !mission) co_return;
    me->_currentMission = mission;
    // Published only after the version check, so an overtaken opening cannot replace the current
    // experiment that other code reads.
    if (me->_dataManager) {
        me->_dataManager->SetValue<CurrentExperiment>(experiment);
        me->_dataManager->SetValue<CurrentMission>(mission);
    }
    // Has to be stored before SetupQuests, which takes the experiment's id from this member.
    me->_roadmapModel = model;
    if (auto* label = me->title.Get()) label->SetText(model.title);
    if (auto* label = me->description.Get()) label->SetText(model.LongDescription);
    // Activation comes before SetupMedia, whose layout routine starts only on an object active in
    // the hierarchy.
    me->gameObject().SetActive(true);

    engine::Task<void> levels = me->SetupQuests();
    try {
        co_await levels;
    } catch (const std::exception& e) {
        engine::Log::Warning("the test levels of " + model.ExperimentId +
                             " could not be fetched: " + ErrorText(e));
        co_return;
    }
    me = self.Lock();
    // The level fetch was another wait, so both checks are needed again.
    if (!me || me->_openingVersion != version) co_return;
    // FillCards and the report and video actions read this member, so it must be set before the
    // cards are filled and _opened turns true.
    me->_experiment = experiment;
    const bool anyCompleted = std::any_of(mission->Items.begin(), mission->Items.end(),
                                          [](const MissionItemModel& item) { return item.Completed; });
    // One completed mission item lifts a progress of 0 to 1, which enables the cards whose
    // threshold is 1 even if the road map still reports 0. A progress of 2 stays 2.
    if (anyCompleted && me->_roadmapModel.progress <= 0) me->_roadmapModel.progress = 1;
    me->FillCards();
    if (auto* media = me->experimentMediaManager.Get()) media->SetupMedia(*experiment);
    me->OpenPanel();
    const bool tutorial = std::find(std::begin(kTutorialScenes), std::end(kTutorialScenes), model.scene) !=
                          std::end(kTutorialScenes);
    // Both buttons are written in either case, because the same panel may show an ordinary
    // experiment after a tutorial.
    Show(me->buttonQuestion, !tutorial);
    Show(me->buttonReport, !tutorial);
    if (tutorial) engine::Log::Info("Tutorial MODE ACTIVE");
    // Comes after the buttons are switched, since hiding them changes what the row has to lay out.
    if (auto* layout = me->contentButton.Get()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*layout);
    me->_opened = true;
}

// Needs _experiment and _currentMission to be set, which Open does before calling. Cards are found
// by position: 0 missions, 1 tests, 2 report.
void ExperimentPresenter::FillCards() {
    const int progress = _roadmapModel.progress;
    const Rewards& rewards = _experiment->Rewards;
    // A position that is missing or not filled in gives null, and that card is skipped while the
    // others are still set up.
    auto card = [this](std::size_t index) -> ExperimentDetailPresenter* {
        return index < experimentDetails.size() ? experimentDetails[index].Get() : nullptr;
    };
    // The card shows the sum over all missions: 10, 20 and 5 coins give 35, and an empty list
    // gives 0.
    const int missionCoins = std::accumulate(rewards.Missions.begin(), rewards.Missions.end(), 0,
                                             [](int sum, const Mission& m) { return sum + m.Coin; });
    const int testCoins = std::accumulate(rewards.Tests.begin(), rewards.Tests.end(), 0,
                                          [](int sum, const Test& t) { return sum + t.Coin; });
    // The missions card tells their time in minutes; no model holds a report deadline, so the
    // report card's line stays empty.
    if (auto* missions = card(0))
        missions->Setup(
            progress,
            engine::Format(ExperimentInfoButtonStaticText::missonInfoText, _currentMission->TotalTime / 60),
            missionCoins);
    if (auto* report = card(2)) report->Setup(progress, "", rewards.Report.Coin + rewards.Report.TeacherCoin);
    if (auto* tests = card(1))
        tests->Setup(progress,
                     engine::Format(ExperimentInfoButtonStaticText::testInfoText, rewards.Tests.size()),
                     testCoins);
}

// Fetches the levels and rebuilds their buttons. A failed fetch is not caught here; it reaches
// Open or ReloadQuests, which both log it.
engine::Task<void> ExperimentPresenter::SetupQuests() {
    auto self = engine::WeakSelf(this);
    auto quests = _questsSystem;
    if (!quests) co_return;
    // Has its own counter because both an opening and a finished quest come through here. Of two
    // overlapping fetches only the later one builds buttons.
    const int version = ++_questVersion;
    engine::Task<std::shared_ptr<IExperimentQuestsSystem::QuestLevelList>> fetch =
        quests->GetQuest(_roadmapModel.ExperimentId);
    std::shared_ptr<IExperimentQuestsSystem::QuestLevelList> levels = co_await fetch;
    auto* me = self.Lock();
    if (!me || me->_questVersion != version) co_return;
    // A null answer counts as an empty list, which makes OpenQuestLevelSelectPanel show its
    // message instead of the list.
    me->_quest = levels ? *levels : std::vector<quests::QuestLevelModel>{};
    for (const auto& button : me->_createdButtons)
        if (auto* b = button.Get()) engine::Object::Destroy(b->gameObject());
    me->_createdButtons.clear();
    auto* parent = me->questLevelSelectParent.Get();
    if (parent == nullptr) co_return;
    // Also clears children this panel did not create, so the parent ends up holding only the
    // buttons made below.
    for (int i = parent->childCount() - 1; i >= 0; --i)
        engine::Object::Destroy(parent->GetChild(i)->gameObject());
    auto* templ = me->questLevelButtonPresenter.Get();
    if (templ == nullptr) co_return;
    // The buttons keep a reference instead of a bare pointer, so a click after the panel is gone
    // does nothing.
    engine::Ref<ExperimentPresenter> ref(*me);
    for (const quests::QuestLevelModel& level : me->_quest) {
        engine::GameObject& copy = engine::Instantiate(templ->gameObject(), parent);
        copy.SetActive(true);
        auto* button = copy.GetComponent<QuestLevelButtonPresenter>();
        button->Setup(level, [ref](int number) {
            if (auto* panel = ref.Get()) panel->StartQuest(number);
        });
        me->_createdButtons.emplace_back(*button);
    }
}

// Moves to an absolute local position with x and z at 0, so any sideways offset of the target is
// lost. The callback may be null.
void ExperimentPresenter::Slide(engine::Transform& target, float y, std::function<void()> done) {
    auto tween = engine::TweenLocalMove(target, {0, y, 0}, kSlideSeconds);
    if (done) tween.OnComplete(std::move(done));
}

void ExperimentPresenter::OpenPanel() {
    // With the value at 1 the panel is put in place without a slide, and the menu is left as it
    // is.
    if (_dataManager && _dataManager->GetValue<IsExperimentStart>().Value == 1) {
        transform().SetLocalPosition({0, 0, 0});
        return;
    }
    engine::Ref<engine::GameObject> hide = menu;
    // The menu is hidden only when the slide ends, so it stays visible while the panel is still
    // moving over it.
    Slide(transform(), 0.0f, [hide] {
        if (auto* m = hide.Get()) m->SetActive(false);
    });
}

// Mirrors OpenPanel: the menu comes back before the slide and the panel is switched off after it,
// so neither vanishes halfway.
void ExperimentPresenter::ClosePanel() {
    if (auto events = ServiceLocator::FindService<IEventManager>()) events->Propagate(BackToRoadMap());
    // Any value other than 1 makes the next OpenPanel slide in instead of jumping into place.
    if (_dataManager) _dataManager->SetValue<IsExperimentStart>(-1);
    Show(menu, true);
    engine::Ref<engine::GameObject> panel(gameObject());
    Slide(transform(), kHiddenY, [panel] {
        if (auto* p = panel.Get()) p->SetActive(false);
    });
}

void ExperimentPresenter::StartExperiment() {
    // The launch popup reads its totals from the mission, so a finished opening and a stored
    // mission are both required.
    if (!_opened || !_currentMission) return;
    menu_popups::OpenLaunch(_currentMission->TotalTime, _currentMission->TotalCoin,
                            _currentMission->TotalDiamond, _roadmapModel.scene);
}

void ExperimentPresenter::OpenQuestLevelSelectPanel() {
    if (!_opened) return;
    // The list slides in only if there are levels to choose from; an empty one leads to the
    // message popup below.
    if (!_quest.empty()) {
        if (auto* list = questLevelSelect.Get()) {
            list->SetActive(true);
            Slide(list->transform(), 0.0f, nullptr);
        }
        return;
    }
    if (auto popups = ServiceLocator::FindService<IPopupManager>())
        popups->OpenPopup<Popup_Message>(true)->Setup(std::string(ExperimentPopupStaticText::Title_NoTest),
                                                      std::string(ExperimentPopupStaticText::Message_NoTest),
                                                      nullptr, nullptr, "", "");
}

void ExperimentPresenter::CloseQuestLevelSelectPanel() {
    auto* list = questLevelSelect.Get();
    if (list == nullptr) return;
    engine::Ref<engine::GameObject> ref(*list);
    // The list is switched off only at the end of the slide, and the reference covers its being
    // destroyed before then.
    Slide(list->transform(), kHiddenY, [ref] {
        if (auto* l = ref.Get()) l->SetActive(false);
    });
}

void ExperimentPresenter::StartQuest(int level) {
    if (!_opened) return;
    // Searches by level number, not list position. A number that is no longer in the list, for
    // example after a reload, is ignored.
    auto found = std::find_if(_quest.begin(), _quest.end(),
                              [level](const quests::QuestLevelModel& l) { return l.level == level; });
    if (found == _quest.end()) return;
    // A copy, because a reload can replace _quest while the popup is open, which would leave a
    // reference dangling.
    const quests::QuestLevelModel chosen = *found;
    // An uncompleted level goes through the detail popup. A completed one asks for confirmation
    // first and then goes straight to the quest screen.
    if (!chosen.isCompleted) {
        OpenQuests(chosen);
        return;
    }
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    engine::Ref<ExperimentPresenter> self(*this);
    popups->OpenPopup<Popup_Message>(true)->Setup(
        std::string(PopupStaticText::Title_QuestCompleted),
        std::string(PopupStaticText::Message_QuestCompleted),
        [self, chosen] {
            auto* me = self.Get();
            if (!me) return;
            if (auto* screen = me->QuestExperimentPresenter.Get()) screen->Setup(chosen);
            me->CloseQuestLevelSelectPanel();
        },
        [] {}, "بله", "خیر");
}

void ExperimentPresenter::OpenQuests(const quests::QuestLevelModel& questLeve) {
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    engine::Ref<ExperimentPresenter> self(*this);
    // Copied for the callback, which runs after this call has returned and the caller's object is
    // gone.
    const quests::QuestLevelModel level = questLeve;
    popups->OpenPopup<Popup_OpenQuestDetail>(true)->SetupGame(
        level.level, static_cast<int>(level.Quests.size()), level.time, level.Coin, level.Diamond,
        [self, level] {
            auto* me = self.Get();
            if (!me) return;
            if (auto* screen = me->QuestExperimentPresenter.Get()) screen->Setup(level);
            me->CloseQuestLevelSelectPanel();
        });
}

void ExperimentPresenter::OpenReport() {
    if (!_opened) return;
    AskForReport().Forget();
}

// Asks whether a report was already sent: if not, the popup for sending one opens, otherwise a
// question that leads to its result.
engine::Task<void> ExperimentPresenter::AskForReport() {
    auto self = engine::WeakSelf(this);
    auto reports = ServiceLocator::FindService<RetrieveReportService>();
    if (!reports) co_return;
    // The id and reward are copied before the wait, since another opening may replace the stored
    // model and experiment meanwhile. OpenReport has checked _opened, so _experiment is set here.
    const std::string experimentId = _roadmapModel.ExperimentId;
    const Report reward = _experiment->Rewards.Report;
    bool sent = false;
    try {
        engine::Task<bool> asking = reports->HasReport(experimentId);
        sent = co_await asking;
    } catch (const std::exception& e) {
        engine::Log::Warning("the lab report of " + experimentId +
                             " could not be asked for: " + ErrorText(e));
        // A failed request is only logged and no popup opens, because it is unknown which of the
        // two would fit.
        co_return;
    }
    // Only checks that the panel still exists; the rest works on the local copies.
    if (!self.Lock()) co_return;
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) co_return;
    if (!sent) {
        popups->OpenPopup<Popup_SendReportInfo>(true)->Setup(experimentId, reward);
        co_return;
    }
    popups->OpenPopup<Popup_Message>(true)->Setup(
        std::string(PopupStaticText::Title_ReportSend), std::string(PopupStaticText::Message_ReportSend),
        [experimentId] {
            // The manager is looked up again when the player confirms, so the callback keeps
            // nothing but the id.
            if (auto manager = ServiceLocator::FindService<IPopupManager>())
                manager->OpenPopup<Popup_ShowReportResult>(true)->Setup(experimentId);
        },
        [] {}, "بله", "خیر");
}

void ExperimentPresenter::PlayVideo() {
    if (!_opened || !_experiment) return;
    if (auto video = ServiceLocator::FindService<VideoPlayerService>())
        video->OpenVideoPlayer(_experiment->CurrentVersionData.Video).Forget();
}

void ExperimentPresenter::OpenSampleScene(std::string sceneName) {
    engine::SceneManager::LoadScene(sceneName);
}

void ExperimentPresenter::OnEvent(const IEvent& e) {
    // The pointer form of the cast gives null for another event type instead of throwing, so other
    // events are ignored.
    if (dynamic_cast<const FinishQuest*>(&e) != nullptr) ReloadQuests().Forget();
}

// Catches the failure itself because its caller does not wait for the result. The old levels and
// buttons then stay, as SetupQuests changes them only after the fetch has returned.
engine::Task<void> ExperimentPresenter::ReloadQuests() {
    engine::Task<void> reload = SetupQuests();
    try {
        co_await reload;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("the test levels could not be fetched again: ") + e.what());
    }
}

void ExperimentPresenter::Describe(engine::Fields<ExperimentPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("experimentButton", &ExperimentPresenter::experimentButton);
    f.Field("closePanel", &ExperimentPresenter::closePanel);
    f.Field("playVideo", &ExperimentPresenter::playVideo);
    f.Field("playVideoImage", &ExperimentPresenter::playVideoImage);
    f.Field("title", &ExperimentPresenter::title);
    f.Field("description", &ExperimentPresenter::description);
    f.Field("QuestExperimentPresenter", &ExperimentPresenter::QuestExperimentPresenter);
    f.Field("questLevelSelect", &ExperimentPresenter::questLevelSelect);
    f.Field("questLevelButtonPresenter", &ExperimentPresenter::questLevelButtonPresenter);
    f.Field("questLevelSelectParent", &ExperimentPresenter::questLevelSelectParent);
    f.Field("experimentMediaManager", &ExperimentPresenter::experimentMediaManager);
    f.Field("experimentDetails", &ExperimentPresenter::experimentDetails);
    f.Field("menu", &ExperimentPresenter::menu);
    f.Field("buttonQuestion", &ExperimentPresenter::buttonQuestion);
    f.Field("buttonReport", &ExperimentPresenter::buttonReport);
    f.Field("contentButton", &ExperimentPresenter::contentButton);
    f.Operation("StartExperiment", &ExperimentPresenter::StartExperiment);
    f.Operation("ClosePanel", &ExperimentPresenter::ClosePanel);
    f.Operation("OpenPanel", &ExperimentPresenter::OpenPanel);
    f.Operation("OpenQuestLevelSelectPanel", &ExperimentPresenter::OpenQuestLevelSelectPanel);
    f.Operation("CloseQuestLevelSelectPanel", &ExperimentPresenter::CloseQuestLevelSelectPanel);
    f.Operation("OpenReport", &ExperimentPresenter::OpenReport);
    f.Operation("PlayVideo", &ExperimentPresenter::PlayVideo);
    f.Operation("OpenSampleScene", &ExperimentPresenter::OpenSampleScene);
}

}  // namespace lab
