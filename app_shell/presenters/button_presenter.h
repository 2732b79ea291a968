// ButtonPresenter: one category or filter button of a filter bar. The bar sets it up with the
// filter's name, colour, selection callback and id, and after a choice marks exactly the chosen
// button selected.
#pragma once

#include <string>

#include "app_shell/presenters/base_presenter.h"
#include "engine/core/callback.h"
#include "engine/core/scene_event.h"
#include "engine/math/color.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace lab {

class ButtonPresenter : public BasePresenter {
  public:
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Text> buttonText;
    engine::Ref<engine::Image> buttonImage;
    engine::Ref<engine::GameObject> Selectedparent;
    engine::Ref<engine::GameObject> Unselectedparent;
    std::string ButtonId;
    engine::Callback<std::string> selectAction;

    void Setup(const std::string& name, engine::Color color, engine::Callback<std::string> onClick,
               const std::string& id);
    void OnButtonClicked();
    void SetButtonState(bool state);

    void OnDestroy() override;

    static void Describe(engine::Fields<ButtonPresenter>& f);

  private:
    engine::DelegateToken _click{};
};

}  // namespace lab
