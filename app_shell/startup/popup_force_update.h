// The forced-update dialog of both start-ups: the title and one bulleted line per change from the
// remote configuration; update opens the download link and leaves the dialog open, exit quits.
// Nothing else leaves it (its template ignores the back key).
#pragma once

#include <string>
#include <vector>

#include "engine/core/task.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "infrastructure/popups/base_popup.h"

namespace lab {

class Popup_ForeceUpdate : public BasePopup {
  public:
    engine::Ref<engine::Button> updateButton;
    engine::Ref<engine::Button> exitButton;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> descriptionText;

    void Setup();
    void OnUpdateClick();
    void OnExitClick();

    // "• " + option + " \n" for each option, in order.
    static std::string DescriptionOf(const std::vector<std::string>& options);

    void OnDestroy() override;

    static void Describe(engine::Fields<Popup_ForeceUpdate>& f);

  private:
    engine::Task<void> FillTexts();

    engine::DelegateToken _onUpdate{};
    engine::DelegateToken _onExit{};
};

}  // namespace lab
