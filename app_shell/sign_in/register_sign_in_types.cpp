/*
 * Enters the sign-in screens' types into the registry it is given: one text container as an asset,
 * the pages, controllers and popups as components. Each type goes in under a string that spells
 * its class name exactly, irregular spellings included. The compiler does not tie the string to
 * the class, so renaming a class leaves the registered name as it was.
 */
#include "app_shell/sign_in/register_sign_in_types.h"

#include "app_shell/sign_in/choose_singup_state_presenter.h"
#include "app_shell/sign_in/intro_pages_controller.h"
#include "app_shell/sign_in/otp_input_presenter.h"
#include "app_shell/sign_in/popup_multi_grade.h"
#include "app_shell/sign_in/popup_redirect_to_web.h"
#include "app_shell/sign_in/popup_remove_uuid.h"
#include "app_shell/sign_in/show_user_profile_presenter.h"
#include "app_shell/sign_in/sign_in_singn_up_controller.h"
#include "app_shell/sign_in/teacher_presenter.h"
#include "app_shell/sign_in/update_user_profile_presenter.h"
#include "app_shell/sign_in/user_info_presenter.h"
#include "engine/serial/type_registry.h"

namespace lab {

void RegisterSignInTypes(engine::TypeRegistry& registry) {
    // The text container goes through RegisterAsset and not RegisterComponent, because it is
    // registered as data and not as a component of a game object.
    registry.RegisterAsset<SinginSinupTextContainer>("SinginSinupTextContainer");
    registry.RegisterComponent<signInSingnUpController>("signInSingnUpController");
    registry.RegisterComponent<OtpInputPresenter>("OtpInputPresenter");
    registry.RegisterComponent<UserInfoPresenter>("UserInfoPresenter");
    registry.RegisterComponent<ShowUserProfilePresenter>("ShowUserProfilePresenter");
    registry.RegisterComponent<UpdateUserProfilePresenter>("UpdateUserProfilePresenter");
    registry.RegisterComponent<TeacherPresenter>("TeacherPresenter");
    registry.RegisterComponent<Popup_MultiGrade>("Popup_MultiGrade");
    registry.RegisterComponent<Popup_RedirectToWeb>("Popup_RedirectToWeb");
    registry.RegisterComponent<Popup_RemoveUUID>("Popup_RemoveUUID");
    registry.RegisterComponent<IntroPagesController>("IntroPagesController");
    registry.RegisterComponent<ChooseSingupStatePresenter>("ChooseSingupStatePresenter");
}

}  // namespace lab
