// The school home page (page 0 of the school menu): the road map of the student's grade split by
// lesson, one tab and one lesson page per lesson, the lesson pages side by side in a nested pager.
// A card's open road ends in the experiment detail panel. The page also reopens the panel of the
// experiment chosen last when the menu scene starts again, shows the award popup for new badges,
// and rebuilds the road map when the student comes back from the panel or pulls a lesson page.
//
// Rules it keeps:
// - A rebuild asks the server first and replaces the tabs and pages only once both the entries and
//   the lessons came; a failed fetch keeps what is shown (the loading overlay then closes itself
//   after 10 s).
// - At most three lesson pages (with their cards and tabs) are made per frame.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/task.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/event_manager.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "menus/choose_experiment/category_button.h"
#include "menus/event_subscription.h"
#include "menus/experiment_panel/experiment_presenter.h"
#include "menus/navigation/page_navigation_controller.h"
#include "menus/school_home/experiments_page.h"
#include "services/retrieve_roadmap/i_retrieve_roadmap.h"

namespace lab {

class ExperimentInfoPage : public SingelPageController, public IEventListener {
  public:
    static constexpr float kPageSpacing = 1000.0f;
    static constexpr int kPagesPerFrame = 3;
    static constexpr float kSelectDelay = 0.25f;
    static constexpr float kHideLoadingDelay = 0.75f;
    static constexpr float kLoadingTimeout = 10.0f;

    engine::Ref<engine::GameObject> buttonSelectedImage;
    engine::Ref<meta::ChooseExperiment::CategoryButton> categoryButton;
    engine::Ref<engine::Transform> categoryButtonParent;
    engine::Ref<ExperimentsPage> experimentsPage;
    engine::Ref<engine::Transform> experimentsParent;
    engine::Ref<PageNavigationController> experimentPageNavigation;
    engine::Ref<ExperimentPresenter> experimentPresenter;
    engine::Ref<engine::Image> CategoryBackGroundColor;
    engine::Ref<engine::ScrollRect> experimentsScrollRect;
    std::vector<engine::Ref<meta::ChooseExperiment::CategoryButton>> _tabs;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void PreLoadPage() override;
    void LoadPage() override;
    void PreExitPage() override;
    void ExitPage() override;

    // Rebuilds the whole road map behind a loading overlay.
    void SetupExperimentPage();
    void OpenExperimentInfoPanel(RoadmapModel model);
    void SelectNewTab(int index, LessonModel lesson);
    void ShowAchievemtn();
    void OnEvent(const IEvent& e) override;

    static void Describe(engine::Fields<ExperimentInfoPage>& f);

  private:
    engine::Task<void> StartPage();
    engine::Task<void> BuildRoadMap();
    engine::Routine GenerateItems(std::vector<LessonModel> lessons, std::vector<RoadmapModel> experiments);
    engine::Routine SetSliderPlace();
    void CreateButton(int index, const LessonModel& lesson, ExperimentsPage& page);
    void DestroyAllButtons();
    void FixCategoryButtons();
    void HideLoadingPopup();

    ServiceHandle<IRetrieveRoadmap> _retrieveRoadmap;
    ServiceHandle<IDataManager> _dataManager;
    ServiceHandle<IPopupManager> _popupManager;
    EventSubscription _events;
};

}  // namespace lab
