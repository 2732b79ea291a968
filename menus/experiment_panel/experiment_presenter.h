// The experiment detail panel of both menu scenes. A home page opens it for one road-map entry
// once the experiment's content is on the device: it fetches the experiment and its missions and
// stores them for the experiment scene, lists the test levels, shows the title, the description,
// three reward cards and the media strip, and from there starts the experiment (launch popup),
// a test level (test screen), the lab report, the video, or closes back to the list.
//
// Rules it keeps:
// - The opening runs in order and ends quietly where a fetch fails; what was shown or stored
//   before that stays. The start, video, level and report controls do nothing until an opening
//   completed; a level number with no loaded level is ignored.
// - Opened right after an experiment scene (IsExperimentStart 1) the panel shows at once, without
//   its slide, and leaves the menu as it is.
// - Closing raises one BackToRoadMap and sets IsExperimentStart to -1.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app_shell/presenters/base_presenter.h"
#include "engine/core/task.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/event_manager.h"
#include "infrastructure/models/course_models.h"
#include "infrastructure/models/experiment_model.h"
#include "infrastructure/models/mission_models.h"
#include "menus/event_subscription.h"
#include "menus/experiment_panel/experiment_detail_presenter.h"
#include "menus/quest/quest_experiment_presenter.h"
#include "services/experiment_tests/i_experiment_quests_system.h"
#include "services/experiments/retrieve_experiment_service.h"

namespace lab {

class ExperimentPresenter : public BasePresenter, public IEventListener {
  public:
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kHiddenY = -2000.0f;

    engine::Ref<engine::Button> experimentButton;
    engine::Ref<engine::Button> closePanel;
    engine::Ref<engine::Button> playVideo;
    engine::Ref<engine::Image> playVideoImage;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> description;
    engine::Ref<lab::QuestExperimentPresenter> QuestExperimentPresenter;
    engine::Ref<engine::GameObject> questLevelSelect;
    engine::Ref<QuestLevelButtonPresenter> questLevelButtonPresenter;
    engine::Ref<engine::Transform> questLevelSelectParent;
    engine::Ref<ExperimentMediaManager> experimentMediaManager;
    // Missions, tests, lab report.
    std::vector<engine::Ref<ExperimentDetailPresenter>> experimentDetails;
    engine::Ref<engine::GameObject> menu;
    engine::Ref<engine::GameObject> buttonQuestion;
    engine::Ref<engine::GameObject> buttonReport;
    engine::Ref<engine::RectTransform> contentButton;

    std::vector<engine::Ref<QuestLevelButtonPresenter>> _createdButtons;
    RoadmapModel _roadmapModel;
    std::shared_ptr<ExperimentModel> _experiment;
    std::shared_ptr<RetrieveMissionModel> _currentMission;
    std::vector<quests::QuestLevelModel> _quest;

    void Start() override;
    void OnDestroy() override;

    // Fills and shows the panel; returns at once.
    void SetupExperimentPageInfo(RoadmapModel model);
    engine::Task<void> SetupQuests();
    void OpenPanel();
    void ClosePanel();
    void StartExperiment();
    void OpenQuestLevelSelectPanel();
    void CloseQuestLevelSelectPanel();
    void StartQuest(int level);
    void OpenQuests(const quests::QuestLevelModel& questLeve);
    void OpenReport();
    void PlayVideo();
    void OpenSampleScene(std::string sceneName);
    void OnEvent(const IEvent& e) override;

    // An opening got to its end, so the controls have what they need.
    bool isOpened() const { return _opened; }

    static void Describe(engine::Fields<ExperimentPresenter>& f);

  private:
    engine::Task<void> Open(RoadmapModel model);
    engine::Task<void> AskForReport();
    engine::Task<void> ReloadQuests();
    void FillCards();
    void Slide(engine::Transform& target, float y, std::function<void()> done);

    ServiceHandle<IExperimentQuestsSystem> _questsSystem;
    ServiceHandle<RetrieveExperimentService> _experimentService;
    ServiceHandle<IDataManager> _dataManager;
    EventSubscription _events;
    bool _opened = false;
    // Openings and level fetches that were overtaken by a newer one apply nothing.
    int _openingVersion = 0;
    int _questVersion = 0;
    std::vector<engine::DelegateToken> _clicks;
};

}  // namespace lab
