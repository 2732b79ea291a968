// The referral-code page of the school sign-in: an optional code and an ok button that goes on to
// the menu.
#pragma once

#include "app_shell/presenters/base_presenter.h"
#include "engine/serial/type_registry.h"

namespace engine {
class Button;
class InputField;
}  // namespace engine

namespace lab {

class UserInfoPresenter : public BasePresenter {
  public:
    engine::Ref<engine::Button> ok;
    engine::Ref<engine::InputField> referralCodeInput;

    // Bound when first shown, so a tap in the frame that shows the page is taken.
    void Awake() override;

    // Sends a typed code (without waiting for the reply), then marks the sign-in complete and
    // opens the menu scene, with or without a code.
    void ChangeScene();
    void SendReferralCode();

    static void Describe(engine::Fields<UserInfoPresenter>& f);
};

}  // namespace lab
