// The grade choice of the school sign-in: one toggle per grade of the profile (as many as the
// template has), the current grade on; submit sets the chosen grade as the default on the server.
// However the popup closes (submit, back key, a close button), what it was set up with runs next.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/callback.h"
#include "engine/core/task.h"
#include "infrastructure/popups/base_popup.h"

namespace engine {
class Button;
class Toggle;
}  // namespace engine

namespace lab {

class Popup_MultiGrade : public BasePopup {
  public:
    // The grade label of each is the text on the toggle's second child.
    std::vector<engine::Ref<engine::Toggle>> toggles;
    engine::Ref<engine::Button> submitButton;

    void SetUp(std::vector<std::string> degrees, std::string degree, std::function<void()> action);
    engine::Task<void> ChangeDegree();
    void OnClose() override;

    const std::string& degreeAccepted() const { return _degreeAccepted; }

    static void Describe(engine::Fields<Popup_MultiGrade>& f);

  private:
    void Submit();

    engine::Callback<> _action;
    std::string _degreeAccepted;
};

}  // namespace lab
