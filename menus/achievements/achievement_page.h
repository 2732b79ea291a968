// The achievements page (page 2 of the menu pager) of both menu scenes: the badge rows by category
// and the record tiles, with a course bar over both. The school twin `Achievement` sets the bar up
// before its fetches (so it shows the courses known before this visit) and closes the loading
// overlay 2 s after the last row; the consumer twin `B2C::Navigation::Page::Achievement` sets the
// bar up after both fetches and closes the overlay as the last row shows. Rows and record tiles are
// reused by position and never destroyed; a pull re-applies the current filter and fetches nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_shell/list_widgets/pull_to_refresh_scroll_view.h"
#include "engine/core/routine.h"
#include "engine/core/task.h"
#include "engine/serial/asset_database.h"
#include "engine/ui/scroll_rect.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/popups/popup_loading_popup.h"
#include "menus/achievements/achievement_category_presenter.h"
#include "menus/achievements/achievement_row_presenter.h"
#include "menus/achievements/single_record_presenter.h"
#include "menus/navigation/singel_page_controller.h"
#include "services/achievement/achievement_service.h"

namespace lab {

class AchievementPageBase : public SingelPageController {
  public:
    static constexpr float kLoadingLimitSeconds = 10.0f;
    // With no category the overlay stays this long.
    static constexpr float kEmptyCloseSeconds = 1.0f;
    static constexpr int kRecordsPerFrame = 3;

    engine::Ref<engine::GameObject> buttonSelectedImage;
    engine::Ref<AchievementCategoryPresenter> categoryPresenter;
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::ScrollRect> RecordScrollRect;
    // The badge row template.
    std::shared_ptr<engine::Template> rowPresenter;
    engine::Ref<engine::Transform> achievementsContainer;
    std::vector<engine::Ref<AchievementRowPresenter>> _rowAchievements;
    // The record tile template.
    std::shared_ptr<engine::Template> singleRecordPresenter;
    engine::Ref<engine::Transform> recordsContainer;
    std::vector<engine::Ref<SingleRecordPresenter>> _singleRecords;
    engine::Ref<PullToRefreshScrollView> refreshScrollView;

    std::shared_ptr<AchievementService> _achievementService;
    std::shared_ptr<IDataManager> _dataManager;
    engine::Ref<Popup_LoadingPopup> _loadingPopup;
    std::optional<AchievementFilterModel> _currentFilter;
    engine::RoutineHandle _setupPagesRoutine;

    // The pager's lifecycle. Every PreLoadPage is a full preparation: a new overlay, both fetches,
    // every row set up again.
    void PreLoadPage() override;
    void LoadPage() override;
    void PreExitPage() override;
    void ExitPage() override;

    // The category bar's callback; with no filter (none chosen yet) nothing changes.
    void RefreshItem(std::optional<AchievementFilterModel> filter);
    // Stops a running row build and starts one for `userAchievements`.
    void SingleAchievementGenerates(
        std::optional<std::vector<UserAchievmentContainerModel>> userAchievements);
    engine::Routine SetupPages(std::optional<std::vector<UserAchievmentContainerModel>> userAchievements);
    engine::Routine UserRecordsGenerates(std::vector<UserRecordModel> userRecords);

    void Start() override;
    void OnDestroy() override;

    static void Describe(engine::Fields<AchievementPageBase>& f);

  protected:
    struct Twin {
        // The bar is set up before the fetches (school) or after both (consumer).
        bool barBeforeFetches;
        // From the last row shown to the overlay closing.
        float overlayAfterLastRow;
    };
    explicit AchievementPageBase(Twin twin) : _twin(twin) {}
    AchievementPageBase(const AchievementPageBase&) = default;

  private:
    engine::Task<> Prepare();
    void SetUpBar();
    void CloseLoading();

    Twin _twin;
    engine::DelegateToken _pull{};
};

// The school menu scene's page.
class Achievement final : public AchievementPageBase {
  public:
    Achievement() : AchievementPageBase({true, 2.0f}) {}
    static void Describe(engine::Fields<Achievement>& f) { f.Base<AchievementPageBase>(); }
};

namespace B2C::Navigation::Page {

// The consumer menu scene's page.
class Achievement final : public AchievementPageBase {
  public:
    Achievement() : AchievementPageBase({false, 0.0f}) {}
    static void Describe(engine::Fields<Achievement>& f) { f.Base<AchievementPageBase>(); }
};

}  // namespace B2C::Navigation::Page

}  // namespace lab
