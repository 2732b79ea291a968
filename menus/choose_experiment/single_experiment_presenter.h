// One card of the school road map: a numbered stop with the experiment's picture, title and short
// description, a locked or unlocked look, the downloaded mark with the progress steps, a tint from
// the experiment's course, and the line to the previous stop. A tap reports the card's position;
// the card's button runs the experiment open road, which ends in the card's open callback.
//
// Rules it keeps:
// - Set up again (a reused card), it shows exactly min(progress, step count) steps and hides the
//   rest; only the latest tap action is called.
// - A card without an open callback ends the open outcome and a finished download with the
//   downloaded mark and the steps only.
#pragma once

#include <string>
#include <vector>

#include "app_shell/presenters/base_presenter.h"
#include "engine/core/callback.h"
#include "engine/core/scene_event.h"
#include "engine/core/task.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "infrastructure/models/course_models.h"
#include "menus/open_road/experiment_open_road.h"
#include "services/resource_data/color_data.h"

namespace lab::meta::ChooseExperiment {

class SingleExperimentPresenter : public BasePresenter {
  public:
    engine::Ref<engine::RawImage> experimentImage;
    engine::Ref<engine::GameObject> LoadingItem;
    engine::Ref<engine::Text> index;
    engine::Ref<engine::Button> experimentButton;
    std::vector<engine::Ref<engine::Text>> title;
    std::vector<engine::Ref<engine::Text>> lesson;
    std::vector<engine::Ref<engine::GameObject>> roadMap;
    engine::Ref<engine::GameObject> lockRoadMapItem;
    engine::Ref<engine::GameObject> roadMapItem;
    engine::Ref<engine::GameObject> deactivatedColor;
    engine::Ref<engine::GameObject> downloadImage;
    engine::Ref<engine::GameObject> stepsParent;
    std::vector<engine::Ref<engine::GameObject>> stepObjects;
    engine::Ref<engine::Image> ColorChangerItem;
    std::vector<DataColor> dataColor;

    RoadmapModel _model;
    engine::Callback<RoadmapModel> _openExperimentModel;

    void Setup(const RoadmapModel& model, int index, engine::Callback<int> clickOnExperiment);
    // How the card's owner hands over what opening the experiment means.
    void SetOpenExperimentCallback(engine::Callback<RoadmapModel> openExperiment);
    void SetImage(const std::string& imageUrl);
    bool IsExperimentDownloaded() const;
    void DisableRoadMap();

    // The open road.
    void OpenExperimentPanel();
    void CheckIfExperimentDownloaded();
    void DownloadExperiment(std::int64_t downloadSize);
    void ShowUnableDownloadImage();
    void FinishDownloadExperiment();

    void OnDestroy() override;

    static void Describe(engine::Fields<SingleExperimentPresenter>& f);

  private:
    void GetAddressableSize();
    void OpenExperiment();
    engine::Task<void> LoadImage(std::string imageUrl);

    engine::DelegateToken _click{};
    ExperimentOpenRoad _road;
    // Pictures of an earlier Setup that arrive late do not replace the latest.
    int _imageVersion = 0;
};

}  // namespace lab::meta::ChooseExperiment
