// The consumer home page's list: one card per experiment of the shown world, the consumer card
// (picture, title, progress stars; tutorials without star slots) or, in a school world, the school
// road-map card. Cards come from two pools built on first use, alternating their two templates, and
// are only hidden, shown and set up again.
//
// Rules it keeps:
// - The pools hold 30 consumer and 20 school cards and grow, alternating on, when a world has more.
// - Each build hides every card of both pools first; an empty world shows none.
// - A school card here runs this page's road only: its templates drop the school card's own road
//   binding, which would run a second road with a second loading popup.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/callback.h"
#include "engine/core/task.h"
#include "engine/serial/asset_database.h"
#include "engine/ui/button.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "infrastructure/models/world_models.h"
#include "menus/choose_experiment/single_experiment_presenter.h"

namespace lab::B2C::Meta::ExperimentPage {

class SingleExperimentPresenter : public engine::Component {
  public:
    engine::Ref<engine::RawImage> experimentImage;
    engine::Ref<engine::GameObject> LoadingItem;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Button> button;
    // Star 1 first; each sits in a slot, its parent.
    std::vector<engine::Ref<engine::GameObject>> startList;

    engine::Callback<int> clickOnExperiment;
    int index = 0;

    // `courseName` is not shown.
    void SetUp(bool isTutorial, const std::string& textName, const std::string& imagURL,
               const std::string& courseName, int index, int progress,
               engine::Callback<int> clickOnExperiment);
    void SetImage(const std::string& imageUrl);
    void ClickOnButton();

    void Start() override;

    static void Describe(engine::Fields<SingleExperimentPresenter>& f);

  private:
    engine::Task<void> LoadImage(std::string imageUrl);
    int _imageVersion = 0;
};

class ExperimentsPage : public engine::Component {
  public:
    static constexpr int kConsumerCards = 30;
    static constexpr int kSchoolCards = 20;

    std::shared_ptr<engine::Template> rightTemplate;
    std::shared_ptr<engine::Template> leftTemplate;
    std::shared_ptr<engine::Template> rightB2BTemplate;
    std::shared_ptr<engine::Template> leftB2BTemplate;
    engine::Ref<engine::Transform> content;

    std::vector<engine::Ref<SingleExperimentPresenter>> listObj;
    std::vector<engine::Ref<meta::ChooseExperiment::SingleExperimentPresenter>> listObjB2B;

    void StartBefore();
    void SetUp(bool isB2B, const std::vector<ExperimentItem>& experimentsData,
               const std::vector<std::string>& nameText, const std::vector<std::string>& imageURL,
               const std::vector<std::string>& courseName, const std::vector<int>& progress,
               engine::Callback<int> action);

    static bool IsTutorial(const ExperimentItem& experiment);

    static void Describe(engine::Fields<ExperimentsPage>& f);

  private:
    // Grows both pools to at least the given counts; new cards start hidden.
    void Grow(std::size_t consumer, std::size_t school);
    void HideAll();
};

}  // namespace lab::B2C::Meta::ExperimentPage
