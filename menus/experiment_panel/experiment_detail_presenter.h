// The small presenters of the experiment detail panel: a reward card, the media strip with its
// picture pages and page dots, and a test level button.
#pragma once

#include <string>
#include <vector>

#include "app_shell/list_widgets/scroll_snap.h"
#include "app_shell/presenters/base_presenter.h"
#include "engine/core/callback.h"
#include "engine/core/routine.h"
#include "engine/core/task.h"
#include "engine/ui/button.h"
#include "engine/ui/ratio_fitter.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "infrastructure/models/experiment_model.h"
#include "services/experiment_tests/experiment_test_messages.h"

namespace lab {

// One reward card (missions, tests, lab report), enabled from a road-map progress on.
class ExperimentDetailPresenter : public BasePresenter {
  public:
    engine::Ref<engine::GameObject> activateDetail;
    engine::Ref<engine::GameObject> deactivateDetail;
    // The road-map progress from which the card is enabled.
    int detailGreenCounter = 0;
    engine::Ref<engine::Button> btn;
    bool canActivate = false;
    engine::Ref<engine::Text> rewardtext;
    engine::Ref<engine::Text> info;

    void Setup(int experimentGreenCounter, const std::string& experimentInfo, int reward);

    static void Describe(engine::Fields<ExperimentDetailPresenter>& f);
};

// One picture page of the media strip.
class ImagePresenter : public BasePresenter {
  public:
    engine::Ref<engine::RawImage> image;
    engine::Ref<engine::AspectRatioFitter> aspectRatioFitter;

    void Setup(const std::string& imageUrl);

    static void Describe(engine::Fields<ImagePresenter>& f);

  private:
    engine::Task<void> Load(std::string imageUrl);
};

// One page dot.
class PageNumberPresenter : public BasePresenter {
  public:
    engine::Ref<engine::GameObject> activate;
    engine::Ref<engine::GameObject> deactivate;

    void SetState(bool isActive);

    static void Describe(engine::Fields<PageNumberPresenter>& f);
};

// The media strip: a fixed first page placed in the scene (the experiment's data and its video
// button), then one page per picture, with a dot per page.
class ExperimentMediaManager : public BasePresenter {
  public:
    static constexpr int DataPageIndex = 0;

    engine::Ref<engine::GameObject> videoPlayerObj;
    engine::Ref<ImagePresenter> image;
    engine::Ref<engine::RectTransform> imageContainer;
    engine::Ref<PageNumberPresenter> pageNumber;
    engine::Ref<engine::RectTransform> pageNumberContainer;
    engine::Ref<ScrollSnap> scrollSnap;
    int _imageCount = 0;
    engine::RoutineHandle _setupRoutine;
    std::vector<engine::Ref<PageNumberPresenter>> _pageNumbers;

    void SetupMedia(const ExperimentModel& experiment);
    void SetCurrentPageNumber(int page);

    void OnDestroy() override;

    static void Describe(engine::Fields<ExperimentMediaManager>& f);

  private:
    engine::Routine LayoutPages();
    static void ClearChildren(engine::Transform& parent);

    engine::DelegateToken _pageChanged{};
};

// One test level button of the level list.
class QuestLevelButtonPresenter : public BasePresenter {
  public:
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> infoText;
    engine::Ref<engine::GameObject> completed;
    engine::Ref<engine::GameObject> uncompleted;
    engine::Ref<engine::Button> StartButton;
    engine::Ref<engine::GameObject> lockImage;
    quests::QuestLevelModel _questLevelModel;
    engine::Callback<int> onClick;

    void Setup(const quests::QuestLevelModel& questLevelModel, engine::Callback<int> onClick);
    void OnClick();

    void OnDestroy() override;

    static void Describe(engine::Fields<QuestLevelButtonPresenter>& f);

  private:
    engine::DelegateToken _click{};
};

// Placed by no screen: a level list that only makes its buttons.
class QuestLevelSelectionPresenter : public BasePresenter {
  public:
    engine::Ref<QuestLevelButtonPresenter> questLevelButtonPresenter;
    engine::Ref<engine::Transform> buttonContainer;
    std::vector<engine::Ref<QuestLevelButtonPresenter>> _createdButtons;

    void Setup(const std::vector<quests::QuestLevelModel>& quest);

    static void Describe(engine::Fields<QuestLevelSelectionPresenter>& f);
};

// Placed by no screen: an experiment's title, lesson and number with a button that does nothing.
class ExperimentPreviewPresenter : public BasePresenter {
  public:
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> lesson;
    engine::Ref<engine::Text> index;
    engine::Ref<engine::Button> selectExperiment;

    void Setup(const std::string& titleText, const std::string& lessonText, const std::string& indexText);
    void SelectExperiment();

    static void Describe(engine::Fields<ExperimentPreviewPresenter>& f);

  private:
    engine::DelegateToken _click{};
};

}  // namespace lab
