/*
 * Sends an optional referral code and moves on from the page. The ok button leads to ChangeScene,
 * which calls SendReferralCode only for a non-empty text, then stores the completed mark and loads
 * the next scene. The request is not awaited, so a refused code is merely logged and holds nobody
 * back.
 */
#include "app_shell/sign_in/user_info_presenter.h"

#include "app_shell/sign_in/sign_in_steps.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "services/referral_code/referral_code_service.h"

namespace lab {

void UserInfoPresenter::Awake() {
    BindClick(ok, this, &UserInfoPresenter::ChangeScene);
}

void UserInfoPresenter::ChangeScene() {
    const engine::InputField* input = referralCodeInput.Get();
    // A sent code would otherwise leave the student on this page with no way on.
    if (input && !input->text().empty()) SendReferralCode();
    // Set before the scene loads, so the next scene can already read it. Without a store the page
    // still moves on.
    if (auto store = ServiceLocator::FindService<IDataManager>()) store->SetValue<IsUserRegisterCompleted>(1);
    engine::SceneManager::LoadScene("ChooseExperience");
}

void UserInfoPresenter::SendReferralCode() {
    auto service = ServiceLocator::FindService<IReferralCodeService>();
    const engine::InputField* input = referralCodeInput.Get();
    // Repeats the input check because this method is also registered as an operation and can be
    // called directly. The test for an empty text is in ChangeScene only.
    if (!service || !input) return;
    RunWithoutWaiting(service->SendReferralCode(ReferralCodeModel{input->text()}), "the referral code");
}

void UserInfoPresenter::Describe(engine::Fields<UserInfoPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("ok", &UserInfoPresenter::ok);
    f.Field("referralCodeInput", &UserInfoPresenter::referralCodeInput);
    f.Operation("ChangeScene", &UserInfoPresenter::ChangeScene);
    f.Operation("SendReferralCode", &UserInfoPresenter::SendReferralCode);
}

}  // namespace lab
