#include "app/placeholder_scenes.h"

#include "engine/core/scene.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/event_system.h"
#include "experiment_framework/hud/menu_scene.h"

namespace lab {

void PlaceholderNavigator::Update() {
    // The back key leaves the content scene as its back button does.
    if (engine::EventSystem::BackKeyDown()) BackToStart();
}

void PlaceholderNavigator::BackToStart() {
    // Leaving an experiment lands in the menu scene the running variant named at start-up.
    engine::SceneManager::LoadScene(framework::ExperimentMenu::sceneName);
}

void PlaceholderNavigator::Describe(engine::Fields<PlaceholderNavigator>& f) {
    f.Operation("BackToStart", &PlaceholderNavigator::BackToStart);
}

void RegisterPlaceholderTypes(engine::TypeRegistry& registry) {
    registry.RegisterComponent<PlaceholderNavigator>("PlaceholderNavigator");
}

}  // namespace lab
