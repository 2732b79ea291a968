// The report card's list parts: the course filter bar, one row per experiment (title, course, done
// marks per view mode, diamonds and coins earned against the most obtainable as texts and bars, and
// expandable detail lines), a done mark and a detail line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app_shell/presenters/base_presenter.h"
#include "app_shell/presenters/button_presenter.h"
#include "engine/core/callback.h"
#include "engine/core/scene_event.h"
#include "engine/core/task.h"
#include "engine/render/sprite.h"
#include "engine/serial/asset_database.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "services/karname/karname_service.h"

namespace lab {

class KarnameCategoryPresenter : public BasePresenter {
  public:
    std::shared_ptr<engine::Template> buttonTemplate;
    engine::Ref<engine::Transform> buttonParent;
    engine::Ref<engine::Image> BackGround;

    std::vector<engine::Ref<ButtonPresenter>> _buttons;
    engine::Callback<KarnameFilterModel> _refresh;
    std::vector<KarnameFilterModel> _filters;
    std::shared_ptr<KarnameService> _service;

    // Fetches the course filters ("همه" first), builds the buttons and chooses the first. Without
    // filters there are no buttons and `refresh` is not called.
    engine::Task<> Setup(engine::Callback<KarnameFilterModel> refresh);
    void GenerateButtons(const std::vector<KarnameFilterModel>& data);
    void CheckAllButtons(const std::string& selectedButtonId);
    void RequestToRefreshItems(const std::string& filterId);

    static void Describe(engine::Fields<KarnameCategoryPresenter>& f);
};

// One view mode's done mark; the template names the mode in stateCode (a mission item type such as
// "3d", "ar", "cube").
class KarnameExperimentStatePresenter : public BasePresenter {
  public:
    engine::Ref<engine::Image> stateImage;
    std::string stateCode;
    std::shared_ptr<engine::Sprite> doneStateSprite;
    std::shared_ptr<engine::Sprite> notStateSprite;

    void Setup(bool doneState);

    static void Describe(engine::Fields<KarnameExperimentStatePresenter>& f);
};

class KarnameMoreInfoPresenter : public BasePresenter {
  public:
    engine::Ref<engine::Text> header;
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::Text> gemText;
    // The stripe, shown on odd-numbered lines.
    engine::Ref<engine::GameObject> backGround;

    void Setup(const std::string& header, const std::string& coinText, const std::string& gemText,
               bool IsOdd);

    static void Describe(engine::Fields<KarnameMoreInfoPresenter>& f);
};

class SingleKaranmePresenter : public BasePresenter {
  public:
    engine::Ref<engine::Text> header;
    engine::Ref<engine::Text> coures;
    engine::Ref<engine::Text> gem;
    engine::Ref<engine::Text> coin;
    engine::Ref<engine::Slider> gemSlider;
    engine::Ref<engine::Slider> coinSlider;
    engine::Ref<engine::Button> moreInfo;
    engine::Ref<engine::Button> lessInfo;
    engine::Ref<engine::GameObject> moreInfoParent;
    std::shared_ptr<engine::Template> MoreInfoPresenterTemplate;
    std::vector<engine::Ref<KarnameExperimentStatePresenter>> states;

    void Setup(const KarnameModel& model);
    void SetStates(const KarnameModel& model);
    void GenerateMoreInfoItem(const KarnameModel& model);
    void ShowMoreInfo();
    void ShowLessInfo();

    // The bar's value: earned over the most obtainable, 0 when nothing can be obtained, within 0..1.
    static float Fraction(const CurrencyModel& currency);

    void OnDestroy() override;

    static void Describe(engine::Fields<SingleKaranmePresenter>& f);

  private:
    engine::DelegateToken _more{};
    engine::DelegateToken _less{};
};

}  // namespace lab
