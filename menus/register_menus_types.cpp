#include "menus/register_menus_types.h"

#include "engine/serial/type_registry.h"
#include "menus/achievements/achievement_category_presenter.h"
#include "menus/achievements/achievement_page.h"
#include "menus/achievements/achievement_row_presenter.h"
#include "menus/achievements/popup_achieve_achievement.h"
#include "menus/achievements/popup_show_achievement.h"
#include "menus/achievements/single_achievement_presenter.h"
#include "menus/achievements/single_record_presenter.h"
#include "menus/choose_experiment/single_experiment_presenter.h"
#include "menus/navigation/page_navigation_controller.h"
#include "menus/navigation/singel_page_controller.h"
#include "menus/report_card/karname_page.h"
#include "menus/report_card/karname_presenters.h"

namespace lab {

void RegisterMenusTypes(engine::TypeRegistry& registry) {
    // The pager and its pages.
    registry.RegisterComponent<SingelPageController>("SingelPageController");
    registry.RegisterComponent<NavigationItems>("NavigationItems");
    registry.RegisterComponent<PageNavigationController>("PageNavigationController");
    registry.RegisterComponent<ChooseExperimentChecker>("ChooseExperimentChecker");
    registry.RegisterComponent<CommingSoon>("CommingSoon");
    registry.RegisterComponent<meta::ChooseExperiment::SingleExperimentPresenter>(
        "meta.ChooseExperiment.SingleExperimentPresenter");

    // Achievements: the category bar, badge rows and tiles, record tiles, both pages, the detail
    // and award popups.
    registry.RegisterComponent<AchievementCategoryPresenter>("AchievementCategoryPresenter");
    registry.RegisterComponent<AchievementRowPresenter>("AchievementRowPresenter");
    registry.RegisterComponent<SingleAchievementPresenter>("SingleAchievementPresenter");
    registry.RegisterComponent<SingleRecordPresenter>("SingleRecordPresenter");
    registry.RegisterComponent<Achievement>("Achievement");
    registry.RegisterComponent<B2C::Navigation::Page::Achievement>("B2C.Navigation.Page.Achievement");
    registry.RegisterComponent<Popup_ShowAchievement>("Popup_ShowAchievement");
    registry.RegisterComponent<Popup_AchieveAchievement>("Popup_AchieveAchievement");

    // The report card.
    registry.RegisterComponent<KarnamePage>("KarnamePage");
    registry.RegisterComponent<KarnameCategoryPresenter>("KarnameCategoryPresenter");
    registry.RegisterComponent<SingleKaranmePresenter>("SingleKaranmePresenter");
    registry.RegisterComponent<KarnameExperimentStatePresenter>("KarnameExperimentStatePresenter");
    registry.RegisterComponent<KarnameMoreInfoPresenter>("KarnameMoreInfoPresenter");
}

}  // namespace lab
