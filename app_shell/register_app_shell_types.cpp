/*
 * Ties each component class to the string that names it in scene documents, as in the "type" entry
 * of a component. A new component of these screens needs its header included above and a line in
 * the function below, or a registration function of its own that is called from there.
 */
#include "app_shell/register_app_shell_types.h"

#include "app_shell/content_delivery/popup_download_experiment.h"
#include "app_shell/content_delivery/popup_experiment_download_info.h"
#include "app_shell/content_delivery/popup_ganje_expriment.h"
#include "app_shell/content_delivery/popup_open_experiment_info.h"
#include "app_shell/content_delivery/popup_resume_download.h"
#include "app_shell/content_delivery/popup_video_player.h"
#include "app_shell/list_widgets/pull_to_refresh_scroll_view.h"
#include "app_shell/list_widgets/scroll_snap.h"
#include "app_shell/presenters/base_presenter.h"
#include "app_shell/presenters/button_presenter.h"
#include "app_shell/sign_in/register_sign_in_types.h"
#include "app_shell/sign_in_b2c/sign_in_b2c_components.h"
#include "app_shell/sign_in_b2c/update_user_profile_b2c_presenter.h"
#include "app_shell/startup/intro_page_manager.h"
#include "app_shell/startup/popup_force_update.h"
#include "app_shell/startup/splash_screen_manager.h"
#include "app_shell/startup/startup_companions.h"
#include "app_shell/text_entry/keyboard_scroll.h"
#include "app_shell/text_entry/persian_input_field.h"
#include "app_shell/widgets/layout_widgets.h"
#include "app_shell/widgets/motion_widgets.h"
#include "app_shell/widgets/sound_player_controller.h"
#include "engine/serial/type_registry.h"

namespace lab {

void RegisterAppShellTypes(engine::TypeRegistry& registry) {
    // The base is registered in its own right because it is also a usable component: it can sit on
    // an object alone and offer just its delayed action.
    registry.RegisterComponent<BasePresenter>("BasePresenter");
    registry.RegisterComponent<ButtonPresenter>("ButtonPresenter");
    registry.RegisterComponent<PullToRefreshScrollView>("PullToRefreshScrollView");
    // The class and the string are given separately and the compiler does not compare them, so a
    // wrong pairing still builds. Renaming a class leaves its string as it was, and scene
    // documents that use the string keep working only while it stays the same.
    registry.RegisterComponent<ScrollSnap>("ScrollSnap");
    registry.RegisterComponent<PersianInputField>("PersianInputField");
    registry.RegisterComponent<KeyboardScrollManager>("KeyboardScrollManager");
    registry.RegisterComponent<KeyboardAwareInput>("KeyboardAwareInput");
    registry.RegisterComponent<TextOnCircle>("TextOnCircle");
    registry.RegisterComponent<CanvasLayoutManager>("CanvasLayoutManager");
    registry.RegisterComponent<HoveringMove>("HoveringMove");
    registry.RegisterComponent<ViewAdjustment>("ViewAdjustment");
    registry.RegisterComponent<ObjectBlinker>("ObjectBlinker");
    registry.RegisterComponent<MatchViewportWidth>("MatchViewportWidth");
    registry.RegisterComponent<AnimatedNumberText>("AnimatedNumberText");
    registry.RegisterComponent<AnimateScaling>("AnimateScaling");
    registry.RegisterComponent<SoundPlayerController>("SoundPlayerController");
    registry.RegisterComponent<UpdateUserProfileB2CPresenter>("UpdateUserProfileB2CPresenter");
    registry.RegisterComponent<PhoneNumberController>("PhoneNumberController");
    registry.RegisterComponent<CreateUserController>("CreateUserController");
    registry.RegisterComponent<SignInSignUpB2CController>("SignInSignUpB2CController");
    // These types are listed in a function of their own, so a component added to that group
    // belongs there and not in this list.
    RegisterSignInTypes(registry);
    // Two classes are called IntroPageManager and differ only in their namespace. The prefix in
    // the string keeps them apart, since the bare name would fit both.
    registry.RegisterComponent<SetupGame::IntroPageManager>("SetupGame.IntroPageManager");
    registry.RegisterComponent<B2C::SetupGame::IntroPageManager>("B2C.SetupGame.IntroPageManager");
    // The string follows the class name letter for letter, here and in the popups below. Changing
    // its spelling would cut off documents that use it.
    registry.RegisterComponent<Popup_ForeceUpdate>("Popup_ForeceUpdate");
    registry.RegisterComponent<SplashScreenManager>("SplashScreenManager");
    registry.RegisterComponent<SplashScreenManagerB2C>("SplashScreenManagerB2C");
    registry.RegisterComponent<ApplicationConfig>("ApplicationConfig");
    registry.RegisterComponent<AttributionController>("AttributionController");
    registry.RegisterComponent<UsageAnalyticsStarter>("UsageAnalyticsStarter");
    registry.RegisterComponent<Popup_ExperimentDownloadInfo>("Popup_ExperimentDownloadInfo");
    registry.RegisterComponent<Popup_DownloadExperiment>("Popup_DownloadExperiment");
    registry.RegisterComponent<Popup_ResumeDownload>("Popup_ResumeDownload");
    registry.RegisterComponent<Popup_OpenExperimentInfo>("Popup_OpenExperimentInfo");
    registry.RegisterComponent<Popup_GanjeExpriment>("Popup_GanjeExpriment");
    registry.RegisterComponent<Popup_VideoPlayer>("Popup_VideoPlayer");
}

}  // namespace lab
