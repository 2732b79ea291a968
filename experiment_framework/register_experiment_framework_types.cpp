#include "experiment_framework/register_experiment_framework_types.h"

#include "engine/core/process_state.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiment_framework/quest/quest_manager.h"
#include "experiment_framework/view_mode/ar_support_checker.h"
#include "experiment_framework/view_mode/camera_permission.h"
#include "experiment_framework/view_mode/change_view_mode.h"
#include "experiment_framework/view_mode/change_view_mode_ui.h"
#include "experiment_framework/view_mode/mode_objects.h"

namespace lab::framework {

void RegisterExperimentFrameworkTypes(engine::TypeRegistry& registry) {
    // The view mode outlives scenes, not tests.
    engine::AddProcessStateReset("view mode", [] { ChangeViewMode::viewMode = 0; });

    registry.RegisterAsset<ObjectiveID>("ObjectiveID");
    registry.RegisterAsset<QuestObjectiveSO>("QuestObjectiveSO");
    registry.RegisterAsset<QuestSO>("QuestSO");

    registry.RegisterComponent<QuestManager>("QuestManager");
    registry.RegisterComponent<QuestEventBridge>("QuestEventBridge");

    registry.RegisterComponent<ChangeViewMode>("ChangeViewMode");
    registry.RegisterComponent<ChangeViewModeUI>("ChangeViewModeUI");
    registry.RegisterComponent<CameraPermission>("CameraPermission");
    registry.RegisterComponent<Popup_NoCameraPermision>("Popup_NoCameraPermision");
    registry.RegisterComponent<ARSupportChecker>("ARSupportChecker");
    registry.RegisterComponent<ARUIHandler>("ARUIHandler");
    registry.RegisterComponent<ActiveOnSpecificMode>("ActiveOnSpecificMode");
    registry.RegisterComponent<ARModeItemRemover>("ARModeItemRemover");
    registry.RegisterComponent<ParticleToggle>("ParticleToggle");
}

}  // namespace lab::framework
