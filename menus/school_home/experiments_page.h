// One lesson page of the school home page: the road-map cards of one lesson, alternating between a
// left and a right card, and a pull on its list rebuilds the whole road map.
#pragma once

#include <vector>

#include "app_shell/list_widgets/pull_to_refresh_scroll_view.h"
#include "engine/core/callback.h"
#include "engine/core/transform.h"
#include "infrastructure/models/course_models.h"
#include "menus/choose_experiment/single_experiment_presenter.h"
#include "menus/navigation/singel_page_controller.h"

namespace lab {

class ExperimentsPage : public SingelPageController {
  public:
    // Card templates; the first card uses the left one.
    engine::Ref<meta::ChooseExperiment::SingleExperimentPresenter> leftExperiment;
    engine::Ref<meta::ChooseExperiment::SingleExperimentPresenter> rightExperiment;
    engine::Ref<engine::Transform> experimentParent;
    engine::Ref<PullToRefreshScrollView> scrollView;
    std::vector<RoadmapModel> _models;
    engine::Callback<> _refreshRoadMap;

    void SetupExperimentData(std::vector<RoadmapModel> models,
                             engine::Callback<RoadmapModel> openExperimentInfoPanel, int index,
                             engine::Callback<> refreshRoadMap);
    // The student pulled the list down.
    void RefreshRoadMap();

    void PreLoadPage() override;
    void LoadPage() override;
    void PreExitPage() override;
    void ExitPage() override;

    void OnDestroy() override;

    static void Describe(engine::Fields<ExperimentsPage>& f);

  private:
    engine::DelegateToken _pull{};
};

}  // namespace lab
