// The study closet (page 3 of the menu pager) of both menu scenes: the extra items of the student's
// grade in a grid under a category bar. Each showing sets the bar up again, which chooses a
// category and fills the grid from the items the client keeps; a pull asks the server again. Every
// fill puts up a loading overlay that goes 0.1 s after a list came (empty or not); a failed fill
// leaves it to its own 10 s. The message panel replaces the grid for a category without items.
#pragma once

#include <optional>

#include "app_shell/list_widgets/pull_to_refresh_scroll_view.h"
#include "engine/core/delegate.h"
#include "engine/core/routine.h"
#include "engine/core/task.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/popups/popup_loading_popup.h"
#include "menus/navigation/singel_page_controller.h"
#include "menus/study_closet/category_presenter.h"
#include "menus/study_closet/study_closet_presenter.h"

namespace lab {

class StudyClosetErrorPresenter : public engine::Component {
  public:
    std::string emptyData;
    std::string problemInFetchData;
    engine::Ref<engine::Text> errorMessage;

    void ShowConnectionIsLost();
    void ShowListIsEmptyError();
    void SetText(const std::string& error);

    static void Describe(engine::Fields<StudyClosetErrorPresenter>& f);
};

class StudyClosetPage : public SingelPageController {
  public:
    static constexpr float kLoadingLimitSeconds = 10.0f;
    static constexpr float kLoadingCloseSeconds = 0.1f;

    engine::Ref<engine::GameObject> buttonSelectedImage;
    engine::Ref<engine::Image> backgroundImage;
    engine::Ref<CategoryPresenter> categoryPresenter;
    engine::Ref<StudyClosetPresenter> studyClosetPresenter;
    engine::Ref<StudyClosetErrorPresenter> errorPresenter;
    engine::Ref<PullToRefreshScrollView> refreshScrollView;

    std::shared_ptr<IDataManager> _dataManager;
    // Null until the bar first chooses a category.
    std::optional<StudyClosetFilterModel> _currentFilter;

    void PreLoadPage() override;
    void LoadPage() override;
    void PreExitPage() override;
    void ExitPage() override;

    engine::Task<> RefreshItem(StudyClosetFilterModel filter);
    engine::Task<> RefreshItemWithoutGetDataAgain(StudyClosetFilterModel filter);
    engine::Routine StopLoading(engine::Ref<Popup_LoadingPopup> popup);
    void ShowStudyClosetItemState(bool state);

    void Start() override;
    void OnDestroy() override;

    static void Describe(engine::Fields<StudyClosetPage>& f);

  private:
    engine::Task<> Fill(StudyClosetFilterModel filter, bool refresh);

    engine::DelegateToken _pull{};
};

}  // namespace lab
