/*
 * Shows the experiments of one world with the student's progress and leads a chosen one to its
 * download offer or detail panel. Start schedules SetUp for the first build, while world changes
 * and returns from the panel go through Rebuild; both await Fill, then pass its lists to Apply and
 * the cards page. A build takes a number from a shared counter before it waits and applies its
 * lists only if no newer build has started. Taps and the reopening after the first build meet in
 * RunRoad, which keeps the experiment in _model for outcomes that arrive later. Awake has to run
 * first, as the worlds are read through the data manager it finds.
 */
#include "menus/consumer_home/experiment_info_page.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_loading_popup.h"
#include "infrastructure/service_locator.h"
#include "menus/menu_popups.h"
#include "menus/navigation/menu_events.h"
#include "services/world_progress/i_world_progress_service.h"

namespace lab::B2C::Navigation::Page {

// What Take sets up here is given back by Release in OnDestroy, so the two must stay paired.
void ExperimentInfoPage::Awake() {
    _dataManager = ServiceLocator::FindService<IDataManager>();
    _events.Take(*this);
}

void ExperimentInfoPage::OnDestroy() {
    _events.Release(*this);
}

void ExperimentInfoPage::Start() {
    // Not a routine: the worlds panel may hide the menu, and this page with it, before it is due.
    Invoke(&ExperimentInfoPage::SetUpExperimentPage, kFirstBuildDelay);
}

void ExperimentInfoPage::PreLoadPage() {
    gameObject().SetActive(true);
}

// The marker is optional, and an unset reference is skipped. PreExitPage clears it while the page
// is still active; ExitPage then puts the page itself away.
void ExperimentInfoPage::LoadPage() {
    if (auto* selected = buttonSelectedImage.Get()) selected->SetActive(true);
}

void ExperimentInfoPage::PreExitPage() {
    if (auto* selected = buttonSelectedImage.Get()) selected->SetActive(false);
}

void ExperimentInfoPage::ExitPage() {
    gameObject().SetActive(false);
}

// Returns a copy, so a caller can keep using it across a wait even if the stored list is replaced.
// A missing data manager or list gives an empty result.
std::vector<ExperienceItem> ExperimentInfoPage::Worlds() const {
    if (!_dataManager) return {};
    const auto stored = _dataManager->GetValue<WorldData>().Value;
    return stored ? *stored : std::vector<ExperienceItem>{};
}

// The pointer leads into the caller's vector and is valid only as long as that vector lives
// unchanged. An empty list gives null even for index 0.
const ExperienceItem* ExperimentInfoPage::ActiveWorld(const std::vector<ExperienceItem>& worlds) const {
    if (activeWorld < 0 || activeWorld >= static_cast<int>(worlds.size())) return nullptr;
    return &worlds[activeWorld];
}

// Nobody awaits the task, so SetUp has to deal with a failed fetch itself.
void ExperimentInfoPage::SetUpExperimentPage() {
    SetUp().Forget();
}

engine::Task<void> ExperimentInfoPage::SetUp() {
    // The page may be destroyed during the wait below, so the code after it goes through this weak
    // reference and not through `this`.
    auto self = engine::WeakSelf(this);
    // Held as a reference because the overlay can time out and be gone before the build ends.
    engine::Ref<Popup_LoadingPopup> loading;
    if (auto popups = ServiceLocator::FindService<IPopupManager>()) {
        auto* popup = popups->OpenPopup<Popup_LoadingPopup>(true);
        popup->Setup(nullptr, kLoadingTimeout);
        loading = engine::Ref<Popup_LoadingPopup>(*popup);
    }
    // This copy lives until the coroutine ends, which keeps `world` valid across the wait.
    const std::vector<ExperienceItem> worlds = Worlds();
    const int stored = _dataManager ? _dataManager->GetValue<ActiveWorldIndex>().Value : -1;
    // With six worlds a stored 17 gives 0, and so does the -1 used without a data manager. The
    // fallback is not written back to the store.
    activeWorld = stored >= 0 && stored < static_cast<int>(worlds.size()) ? stored : 0;
    const ExperienceItem* world = ActiveWorld(worlds);
    if (world != nullptr)
        if (auto* header = worldHeader.Get()) header->SetUp(world->Image, world->Slug);
    if (auto* panel = worldPresenter.Get()) {
        // The panel keeps the callback, so it holds a reference that turns empty when the page
        // goes.
        engine::Ref<ExperimentInfoPage> ref(*this);
        panel->SetUpWorldPresent([ref](int index) {
            if (auto* me = ref.Get()) me->ChangeTab(index);
        });
    }
    const int build = ++_builds;
    Lists lists;
    if (world != nullptr) {
        try {
            engine::Task<Lists> fill = Fill(*world);
            lists = co_await fill;
        } catch (const std::exception& e) {
            engine::Log::Warning(std::string("the world's progress could not be fetched: ") + e.what());
            co_return;
        }
    }
    auto* me = self.Lock();
    if (!me) co_return;
    // Only the lists depend on being the newest build. A first build that was overtaken still
    // reopens the last experiment, checks the awards and closes the overlay.
    if (me->_builds == build) {
        me->Apply(std::move(lists));
        auto* page = me->experimentsPage.Get();
        // With no world, empty lists clear the cards page, and no tap handler is needed.
        if (page != nullptr && world == nullptr) page->SetUp(false, {}, {}, {}, {}, {}, nullptr);
        if (page != nullptr && world != nullptr && !me->experimentList.empty()) {
            engine::Ref<ExperimentInfoPage> ref(*me);
            page->SetUp(world->Slug.find(kSchoolMark) != std::string::npos, world->ExperimentsData,
                        me->experimentList, me->experimentListImage, me->courseName, me->progress,
                        [ref](int index) {
                            if (auto* home = ref.Get()) home->OnClickExperiment(index);
                        });
        }
    }
    me->CheckIsOpenExperimentLastTime();
    me->ShowAchievemtn();
    engine::Log::Info("Load all file");
    // Skips an overlay that has already gone or is on its way out.
    if (auto* popup = loading.Get())
        if (!popup->isClosing()) popup->FinishLoading();
}

void ExperimentInfoPage::ChangeTab(int index) {
    Rebuild(index).Forget();
}

// A bad index returns before anything changes. Otherwise the stored index and the header change at
// once, the cards only after the fetch. Unlike SetUp it opens no overlay, reopens nothing and
// checks no awards.
engine::Task<void> ExperimentInfoPage::Rebuild(int index) {
    auto self = engine::WeakSelf(this);
    const std::vector<ExperienceItem> worlds = Worlds();
    if (index < 0 || index >= static_cast<int>(worlds.size())) co_return;
    activeWorld = index;
    // The next page instance starts from this stored index, which is how the choice survives
    // leaving the menu.
    if (_dataManager) _dataManager->SetValue<ActiveWorldIndex>(index);
    const ExperienceItem world = worlds[index];
    if (auto* header = worldHeader.Get()) header->SetUp(world.Image, world.Slug);
    const int build = ++_builds;
    Lists lists;
    try {
        engine::Task<Lists> fill = Fill(world);
        lists = co_await fill;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("the world's progress could not be fetched: ") + e.what());
        co_return;
    }
    auto* me = self.Lock();
    // If build 2 waits on a slow world while build 3 starts, build 2 finds the counter at 3 here
    // and drops its lists, whichever answer came first.
    if (!me || me->_builds != build) co_return;
    me->Apply(std::move(lists));
    if (auto* page = me->experimentsPage.Get()) {
        engine::Ref<ExperimentInfoPage> ref(*me);
        page->SetUp(world.isSchool, world.ExperimentsData, me->experimentList, me->experimentListImage,
                    me->courseName, me->progress, [ref](int position) {
                        if (auto* home = ref.Get()) home->OnClickExperiment(position);
                    });
    }
}

// Takes the world by value and touches no page member, so neither the caller's list nor the page
// has to outlive the request.
engine::Task<ExperimentInfoPage::Lists> ExperimentInfoPage::Fill(ExperienceItem world) {
    auto service = ServiceLocator::FindService<IWorldProgressService>();
    // Thrown so that both callers handle a missing service just like a failed request.
    if (!service) throw std::runtime_error("no IWorldProgressService is installed");
    engine::Task<std::shared_ptr<WorldProgressModel>> fetch = service->GetWorldProgress(world.Id);
    std::shared_ptr<WorldProgressModel> reply = co_await fetch;
    Lists lists;
    for (const ExperimentItem& experiment : world.ExperimentsData) {
        lists.titles.push_back(experiment.Title);
        lists.images.push_back(experiment.PreviewImage);
        lists.courses.push_back(experiment.CourseName);
        // The first entry with a matching id wins, and entries for experiments outside this world
        // are ignored. If the reply lists only the second of three experiments with 3, the result
        // is the first one's own progress, 3, and the third one's own. A null reply leaves them
        // all with their own.
        const ExperimentProgress* found = nullptr;
        if (reply)
            for (const ExperimentProgress& entry : reply->Experiments)
                if (entry.ExperimentId == experiment.Id) {
                    found = &entry;
                    break;
                }
        if (found == nullptr) engine::Log::Info("No experiment found");
        lists.progress.push_back(found ? found->Progress : experiment.Progress);
    }
    co_return lists;
}

// Replaces the four lists together, so that one index means the same experiment in each of them.
void ExperimentInfoPage::Apply(Lists lists) {
    experimentList = std::move(lists.titles);
    experimentListImage = std::move(lists.images);
    courseName = std::move(lists.courses);
    progress = std::move(lists.progress);
}

// The index is checked against the world as stored now, not against the lists of the last build,
// so a position the world no longer has is ignored.
void ExperimentInfoPage::OnClickExperiment(int index) {
    const std::vector<ExperienceItem> worlds = Worlds();
    const ExperienceItem* world = ActiveWorld(worlds);
    if (world == nullptr || index < 0 || index >= static_cast<int>(world->ExperimentsData.size())) return;
    RunRoad(world->ExperimentsData[index]);
}

void ExperimentInfoPage::RunRoad(const ExperimentItem& experiment) {
    // Set before the road starts, because the offers and the panel read _model when an outcome
    // arrives.
    _model = RoadmapModel(experiment.Title, experiment.Description, experiment.LongDescription,
                          experiment.UniqueName, experiment.PreviewImage, {}, experiment.Id, 65, 100, true,
                          experiment.Id, experiment.Progress);
    OpenRoadRequest request;
    request.twin = OpenRoadTwin::ConsumerPage;
    request.model = _model;
    request.downloadedId = experiment.Id;
    request.contentKey = experiment.UniqueName;
    request.selectedExperiment = experiment.Id;
    request.selectedExperimentId = experiment.Id;
    // The last outcome runs the road again. It captures its own copy of the experiment, since the
    // reference passed in may point into a list that ends with OnClickExperiment.
    OpenRoadOutcomes outcomes =
        OutcomesOf<ExperimentInfoPage>(*this, &ExperimentInfoPage::FinishDownloadExperiment,
                                       [experiment](ExperimentInfoPage& me) { me.RunRoad(experiment); });
    _road.Start(*this, std::move(request), std::move(outcomes));
}

void ExperimentInfoPage::DownloadExperiment(std::int64_t downloadSize) {
    OfferDownload(*this, _model, downloadSize, _model.CanDownloadRoadMap);
}

// Makes the same offer as DownloadExperiment, but with size 0 and downloading ruled out regardless
// of the model.
void ExperimentInfoPage::ShowUnableDownloadImage() {
    OfferDownload(*this, _model, 0, false);
}

void ExperimentInfoPage::FinishDownloadExperiment() {
    if (auto* panel = experimentPresenter.Get()) panel->SetupExperimentPageInfo(_model);
}

// Looks only in the active world and does nothing if the experiment is not there. A match is
// turned into its position, so the second experiment gives 1 and follows the same path as a tap on
// that card.
void ExperimentInfoPage::CheckIsOpenExperimentLastTime() {
    if (!_dataManager) return;
    const std::string selected = _dataManager->GetValue<SelectedExperiment>().Text();
    if (selected.empty()) return;
    const std::vector<ExperienceItem> worlds = Worlds();
    const ExperienceItem* world = ActiveWorld(worlds);
    if (world == nullptr) return;
    const auto& experiments = world->ExperimentsData;
    auto found = std::find_if(experiments.begin(), experiments.end(),
                              [&](const ExperimentItem& experiment) { return experiment.Id == selected; });
    if (found != experiments.end()) OnClickExperiment(static_cast<int>(found - experiments.begin()));
}

void ExperimentInfoPage::ShowAchievemtn() {
    menu_popups::ShowStoredAwards();
}

void ExperimentInfoPage::OnEvent(const IEvent& e) {
    if (dynamic_cast<const CheckAward*>(&e) != nullptr) {
        engine::Log::Info("Check award event received");
        ShowAchievemtn();
        return;
    }
    // Rebuilding the same world fetches its progress again, so a change made since the last build
    // shows on the cards. Other events are ignored.
    if (dynamic_cast<const BackToRoadMap*>(&e) != nullptr) ChangeTab(activeWorld);
}

// These strings are separate from the C++ names: renaming a member does not change the name it is
// registered under.
void ExperimentInfoPage::Describe(engine::Fields<ExperimentInfoPage>& f) {
    f.Base<SingelPageController>();
    f.Field("buttonSelectedImage", &ExperimentInfoPage::buttonSelectedImage);
    f.Field("worldHeader", &ExperimentInfoPage::worldHeader);
    f.Field("worldPresenter", &ExperimentInfoPage::worldPresenter);
    f.Field("experimentsPage", &ExperimentInfoPage::experimentsPage);
    f.Field("experimentPresenter", &ExperimentInfoPage::experimentPresenter);
    f.Operation("SetUpExperimentPage", &ExperimentInfoPage::SetUpExperimentPage);
    f.Operation("ShowAchievemtn", &ExperimentInfoPage::ShowAchievemtn);
}

}  // namespace lab::B2C::Navigation::Page
