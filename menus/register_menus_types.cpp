#include "menus/register_menus_types.h"

#include "engine/serial/type_registry.h"
#include "menus/choose_experiment/single_experiment_presenter.h"
#include "menus/navigation/page_navigation_controller.h"
#include "menus/navigation/singel_page_controller.h"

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
}

}  // namespace lab
