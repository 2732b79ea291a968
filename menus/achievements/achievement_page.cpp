/*
 * Prepares the page on each PreLoadPage: it opens the loading overlay, fetches badges and then
 * records, and starts two routines that spread the building of rows and tiles over frames. The
 * category bar runs beside this as its own task and reports a chosen filter to RefreshItem, which
 * stores it for later pulls. The twin settings decide only when the bar is set up and how long the
 * overlay outlasts the last row. An early exit from the preparation leaves the overlay to its own
 * time limit.
 */
#include "menus/achievements/achievement_page.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "menus/achievements/reused_by_position.h"

namespace lab {

void AchievementPageBase::Start() {
    if (auto* list = refreshScrollView.Get())
        _pull = list->OnPullRefresh.AddListener([page = engine::Ref(this)] {
            if (auto* me = page.Get()) me->RefreshItem(me->_currentFilter);
        });
}

void AchievementPageBase::OnDestroy() {
    if (auto* list = refreshScrollView.Get()) list->OnPullRefresh.RemoveListener(_pull);
}

void AchievementPageBase::PreLoadPage() {
    Prepare().Forget();
}

// Without a bar no filter is ever chosen through it, and the rows stay as SetupPages shows them.
void AchievementPageBase::SetUpBar() {
    auto* bar = categoryPresenter.Get();
    if (!bar) return;
    bar->Setup([page = engine::Ref(this)](AchievementFilterModel filter) {
           if (auto* me = page.Get()) me->RefreshItem(std::move(filter));
       })
        .Forget();
}

engine::Task<> AchievementPageBase::Prepare() {
    auto self = engine::WeakSelf(this);
    if (auto popups = ServiceLocator::FindService<IPopupManager>()) {
        auto* loading = popups->OpenPopup<Popup_LoadingPopup>(true);
        // The limit of 10 s is what ends the overlay on the paths that never reach CloseLoading:
        // no service, a failed fetch, or a page hidden meanwhile.
        loading->Setup(nullptr, kLoadingLimitSeconds);
        _loadingPopup = loading;
    }
    _achievementService = ServiceLocator::FindService<AchievementService>();
    _dataManager = ServiceLocator::FindService<IDataManager>();
    gameObject().SetActive(true);
    if (auto* marker = buttonSelectedImage.Get()) marker->SetActive(true);
    if (_twin.barBeforeFetches) SetUpBar();

    std::shared_ptr<AchievementService> service = _achievementService;
    if (!service || !_dataManager) co_return;
    const std::string userId = _dataManager->GetValue<UserId>().Value.value_or("");
    std::optional<std::vector<UserAchievmentContainerModel>> categories;
    std::vector<UserRecordModel> records;
    try {
        auto badges = service->GetUserAchievements(userId);
        // The fetches run one after the other, and nothing is built until both succeed: a failure
        // of the records also holds back badges that have already arrived.
        categories = co_await badges;
        auto held = service->GetUserRecords(userId);
        records = co_await held;
    } catch (const std::exception& error) {
        // What earlier visits built stays; the overlay goes by its own time limit.
        engine::Log::Warning(std::string("the achievements page keeps what it shows: ") + error.what());
        co_return;
    }
    AchievementPageBase* me = self.Lock();
    // A page destroyed or hidden during the fetches builds nothing.
    if (!me || !me->gameObject().activeInHierarchy()) co_return;
    if (!me->_twin.barBeforeFetches) me->SetUpBar();
    me->SingleAchievementGenerates(std::move(categories));
    me->StartRoutine(me->UserRecordsGenerates(std::move(records)));
}

void AchievementPageBase::SingleAchievementGenerates(
    std::optional<std::vector<UserAchievmentContainerModel>> userAchievements) {
    // A second preparation can begin while rows are still being built. Both builds would write to
    // the same reused rows, so the earlier one is stopped first.
    StopRoutine(_setupPagesRoutine);
    _setupPagesRoutine = StartRoutine(SetupPages(std::move(userAchievements)));
}

// The overlay may already have gone by its time limit; the Ref is then empty and there is nothing
// to close.
void AchievementPageBase::CloseLoading() {
    if (auto* loading = _loadingPopup.Get()) loading->ClosePopup();
}

engine::Routine AchievementPageBase::SetupPages(
    std::optional<std::vector<UserAchievmentContainerModel>> userAchievements) {
    // All rows are hidden first and shown again one by one as they are filled, so with 3 old rows
    // and 1 new category the last two stay hidden.
    for (const auto& handle : _rowAchievements)
        if (auto* row = handle.Get()) row->gameObject().SetActive(false);

    if (!userAchievements || userAchievements->empty()) {
        co_await engine::WaitForSeconds{kEmptyCloseSeconds};
        CloseLoading();
        _setupPagesRoutine = {};
        co_return;
    }
    for (std::size_t i = 0; i < userAchievements->size(); ++i) {
        engine::Transform* parent = achievementsContainer.Get();
        if (auto* row = ReusedAt(_rowAchievements, i, rowPresenter.get(), parent ? *parent : transform())) {
            row->Setup((*userAchievements)[i]);
            row->gameObject().SetActive(true);
        }
        // One row per frame spreads the cost of building. The wait also follows the last row, so
        // the overlay closes no earlier than the end of that row's frame.
        co_await engine::WaitForEndOfFrame{};
    }
    if (_twin.overlayAfterLastRow > 0) co_await engine::WaitForSeconds{_twin.overlayAfterLastRow};
    CloseLoading();
    _setupPagesRoutine = {};
}

// Fills the tiles by position and touches only those the new list reaches: surplus tiles from a
// longer list keep their old record. With 7 records it pauses after the third and the sixth, then
// sets up the last one and ends.
engine::Routine AchievementPageBase::UserRecordsGenerates(std::vector<UserRecordModel> userRecords) {
    int sinceWait = 0;
    for (std::size_t i = 0; i < userRecords.size(); ++i) {
        engine::Transform* parent = recordsContainer.Get();
        if (auto* tile =
                ReusedAt(_singleRecords, i, singleRecordPresenter.get(), parent ? *parent : transform()))
            tile->Setup(userRecords[i]);
        if (++sinceWait == kRecordsPerFrame) {
            sinceWait = 0;
            co_await engine::WaitForEndOfFrame{};
        }
    }
}

void AchievementPageBase::RefreshItem(std::optional<AchievementFilterModel> filter) {
    if (!filter) return;
    // Stored before it is applied, so that a pull can repeat it.
    _currentFilter = filter;
    for (const auto& handle : _rowAchievements)
        if (auto* row = handle.Get()) row->FilterAchievements(filter->id);
    for (const auto& handle : _singleRecords)
        if (auto* tile = handle.Get()) tile->FilterCourse(filter->id);
    // Needs the first loop to be done: the count is read after each row has filtered its badges,
    // and a row left with none is hidden. A later filter that matches shows the row again.
    for (const auto& handle : _rowAchievements)
        if (auto* row = handle.Get()) row->gameObject().SetActive(row->GetNumberAchievementsActivate() > 0);
}

void AchievementPageBase::LoadPage() {
    gameObject().SetActive(true);
}

// Hides only the tab mark; the page object stays active, and the next Prepare shows the mark
// again.
void AchievementPageBase::PreExitPage() {
    if (auto* marker = buttonSelectedImage.Get()) marker->SetActive(false);
}

void AchievementPageBase::ExitPage() {}

void AchievementPageBase::Describe(engine::Fields<AchievementPageBase>& f) {
    f.Base<SingelPageController>();
    f.Field("buttonSelectedImage", &AchievementPageBase::buttonSelectedImage);
    f.Field("categoryPresenter", &AchievementPageBase::categoryPresenter);
    f.Field("scrollRect", &AchievementPageBase::scrollRect);
    f.Field("RecordScrollRect", &AchievementPageBase::RecordScrollRect);
    f.Field("rowPresenter", &AchievementPageBase::rowPresenter);
    f.Field("achievementsContainer", &AchievementPageBase::achievementsContainer);
    f.Field("singleRecordPresenter", &AchievementPageBase::singleRecordPresenter);
    f.Field("recordsContainer", &AchievementPageBase::recordsContainer);
    f.Field("refreshScrollView", &AchievementPageBase::refreshScrollView);
}

}  // namespace lab
