// The consumer home page (page 0 of the consumer menu): the experiments of the shown world under
// the worlds header, each with the student's progress in it. A card's tap runs the experiment open
// road, which ends in the detail panel. The first build also reopens the panel of the experiment
// chosen last (so leaving an experiment lands back in it) and shows the award popup; a world change
// and every return from the panel rebuild the list for that world.
//
// Rules it keeps:
// - The first build runs 0.1 s after the page starts, behind a loading overlay it closes itself;
//   a failed progress request leaves the list as it was (the overlay then goes by itself after
//   10 s) and skips the reopening and the award check.
// - A stored world index outside the world list shows world 0; with no world at all the list is
//   empty and the overlay still closes.
// - Builds may overlap: each fills lists of its own, and only the newest build started applies
//   them.
// - The first build picks school cards by the world's title ("مدرسه"), every later one by the
//   world's school flag.
#pragma once

#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/task.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/event_manager.h"
#include "infrastructure/models/world_models.h"
#include "menus/consumer_home/experiments_page.h"
#include "menus/event_subscription.h"
#include "menus/experiment_panel/experiment_presenter.h"
#include "menus/navigation/singel_page_controller.h"
#include "menus/open_road/experiment_open_road.h"
#include "menus/worlds/world_presenter.h"

namespace lab::B2C::Navigation::Page {

class ExperimentInfoPage : public SingelPageController, public IEventListener {
  public:
    static constexpr float kFirstBuildDelay = 0.1f;
    static constexpr float kLoadingTimeout = 10.0f;
    static constexpr const char* kSchoolMark = "مدرسه";

    engine::Ref<engine::GameObject> buttonSelectedImage;
    engine::Ref<WorldHeader> worldHeader;
    engine::Ref<WorldPresenter> worldPresenter;
    engine::Ref<Meta::ExperimentPage::ExperimentsPage> experimentsPage;
    engine::Ref<ExperimentPresenter> experimentPresenter;

    std::vector<std::string> experimentList;
    std::vector<std::string> experimentListImage;
    std::vector<std::string> courseName;
    std::vector<int> progress;
    int activeWorld = 0;
    RoadmapModel _model;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void PreLoadPage() override;
    void LoadPage() override;
    void PreExitPage() override;
    void ExitPage() override;

    void SetUpExperimentPage();
    void ChangeTab(int index);
    void OnClickExperiment(int index);
    void CheckIsOpenExperimentLastTime();
    void ShowAchievemtn();
    void OnEvent(const IEvent& e) override;

    // The open road's outcomes.
    void DownloadExperiment(std::int64_t downloadSize);
    void ShowUnableDownloadImage();
    void FinishDownloadExperiment();

    static void Describe(engine::Fields<ExperimentInfoPage>& f);

  private:
    // One build's lists, parallel to the world's experiments.
    struct Lists {
        std::vector<std::string> titles;
        std::vector<std::string> images;
        std::vector<std::string> courses;
        std::vector<int> progress;
    };

    engine::Task<void> SetUp();
    engine::Task<void> Rebuild(int index);
    // The lists of `world` with the student's progress; throws when the progress cannot be had.
    static engine::Task<Lists> Fill(ExperienceItem world);
    void Apply(Lists lists);
    std::vector<ExperienceItem> Worlds() const;
    const ExperienceItem* ActiveWorld(const std::vector<ExperienceItem>& worlds) const;
    void RunRoad(const ExperimentItem& experiment);

    ServiceHandle<IDataManager> _dataManager;
    ExperimentOpenRoad _road;
    EventSubscription _events;
    int _builds = 0;
};

}  // namespace lab::B2C::Navigation::Page
