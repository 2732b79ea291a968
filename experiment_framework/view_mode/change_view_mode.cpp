/*
 * Applies the stored view mode when a scene starts and turns a change request into a scene reload.
 * A request arrives over the static event, ChangeMode stores the number, and the component in the
 * freshly loaded scene reads it in Start. No path switches from one rig to another within a loaded
 * scene, so nothing here undoes an earlier mode.
 */
#include "experiment_framework/view_mode/change_view_mode.h"

#include "engine/content/content_catalog.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "experiment_framework/hubs/data_analytics_event_manager.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/view_mode_events.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"

namespace lab::framework {
namespace {

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    // Unassigned or destroyed objects are skipped, so a scene may leave out rigs it does not have.
    if (auto* o = object.Get()) o->SetActive(active);
}

// Keeps the local pose: the experiment keeps its authored placement relative to the new parent.
void PlaceUnder(engine::GameObject& root, engine::Transform* parent) {
    // A root at local (1, 2, 3) under an unrotated, unscaled target at (10, 0, 0) ends up at world
    // (11, 2, 3).
    root.transform().SetParent(parent, /*worldPositionStays=*/false);
}

}  // namespace

void ChangeViewMode::Describe(engine::Fields<ChangeViewMode>& f) {
    f.Field("_3DObject", &ChangeViewMode::_3DObject);
    f.Field("_3DView", &ChangeViewMode::_3DView);
    f.Field("ARCam", &ChangeViewMode::ARCam);
    f.Field("markerBasedAR", &ChangeViewMode::markerBasedAR);
    f.Field("markerBasedImageTarget", &ChangeViewMode::markerBasedImageTarget);
    f.Field("markerlessAR", &ChangeViewMode::markerlessAR);
    f.Field("markerlessTarget", &ChangeViewMode::markerlessTarget);
    f.Field("cubeBasedAR", &ChangeViewMode::cubeBasedAR);
    f.Field("cubeBasedTarget", &ChangeViewMode::cubeBasedTarget);
    f.Operation("ChangeMode", &ChangeViewMode::ChangeMode);
    f.Operation("SetIsExperimentStart", &ChangeViewMode::SetIsExperimentStart);
}

void ChangeViewMode::OnEnable() {
    // The events are static and outlive the scene, so each Add needs its Remove in OnDisable;
    // otherwise they would still refer to this component after a reload.
    ViewModeEvents::OnViewModeChangeRequested.Add(this, &ChangeViewMode::ChangeMode);
    EventManager::SetARCameraActive.Add(this, &ChangeViewMode::OnSetArCameraActive);
}

void ChangeViewMode::OnDisable() {
    ViewModeEvents::OnViewModeChangeRequested.Remove(this, &ChangeViewMode::ChangeMode);
    EventManager::SetARCameraActive.Remove(this, &ChangeViewMode::OnSetArCameraActive);
}

void ChangeViewMode::Start() {
    // The flag is stored before the mode events go out, so their listeners already read 1.
    SetIsExperimentStart();
    ChangeViewModeOnLoad();
}

void ChangeViewMode::SetIsExperimentStart() {
    if (auto data = ServiceLocator::FindService<IDataManager>()) data->SetValue<IsExperimentStart>(1);
}

void ChangeViewMode::ChangeViewModeOnLoad() {
    // The only rig switched off here; the AR rigs have to be inactive in the scene already.
    SetActive(_3DView, false);
    // Sent before any rig changes, and for unknown modes too, since the number is cast without a
    // range check.
    DataAnalyticsEventManager::InvokeModeGameChanged(static_cast<ModeGame>(viewMode));
    auto* root = _3DObject.Get();
    switch (viewMode) {
        case 0:
            SetActive(_3DView, true);
            // A null parent moves the root to the top level of the scene.
            if (root) PlaceUnder(*root, nullptr);
            EventManager::InvokeIsARMode(false);
            EventManager::InvokeIsCubeARMode(false);
            EventManager::InvokeIs3DMode(true);
            break;
        case 1:
        case 2: {
            SetActive(ARCam, true);
            SetActive(viewMode == 1 ? markerBasedAR : markerlessAR, true);
            auto* target = (viewMode == 1 ? markerBasedImageTarget : markerlessTarget).Get();
            // Without a target the root stays where it is, but the rig and the flags still change.
            if (root && target) PlaceUnder(*root, target);
            EventManager::InvokeIsARMode(true);
            EventManager::InvokeIsCubeARMode(false);
            EventManager::InvokeIs3DMode(false);
            break;
        }
        // Cube mode uses the AR camera yet reports isARMode as false, and it raises no 3D-mode
        // event, so listeners to that one hear nothing.
        case 3:
            SetActive(ARCam, true);
            SetActive(cubeBasedAR, true);
            if (root && cubeBasedTarget.Get()) PlaceUnder(*root, cubeBasedTarget.Get());
            EventManager::InvokeIsARMode(false);
            EventManager::InvokeIsCubeARMode(true);
            break;
        default:
            break;
    }
}

void ChangeViewMode::ChangeMode(int mode) {
    // Must be stored before the load, because the new scene's component reads it. Asking for the
    // current mode reloads as well.
    viewMode = mode;
    engine::ContentCatalog::LoadScene(engine::SceneManager::activeSceneName());
}

void ChangeViewMode::OnSetArCameraActive(bool state) {
    SetActive(ARCam, state);
}

}  // namespace lab::framework
