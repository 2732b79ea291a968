/*
 * Puts AR content into the pose that a data asset lists for the active scene. Both components look
 * up their entry once in Start and apply it whenever their target is found, so Start must run
 * first. Without a matching entry, detection changes nothing.
 */
#include "experiment_framework/ar/ar_poses.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "experiment_framework/view_mode/change_view_mode.h"

namespace lab::framework {
namespace {

// A pose child that the scene does not have is logged and the pose skipped.
engine::Transform* ChildAt(engine::Transform& parent, int index) {
    // With two children, index 2 fails the test 2 < 2 and takes the warning path.
    if (index < parent.childCount()) return parent.GetChild(index);
    engine::Log::Warning(parent.gameObject().name() + " has no child " + std::to_string(index) +
                         " to pose; the pose is skipped");
    return nullptr;
}

// Sets local values instead of adding to them, so finding the target again gives the same pose.
void Pose(engine::Transform& t, engine::Vector3 position, engine::Vector3 euler, engine::Vector3 scale) {
    t.SetLocalPosition(position);
    t.SetLocalEulerAngles(euler);
    t.SetLocalScale(scale);
}

}  // namespace

void ARObjectHandler::Describe(engine::Fields<ARObjectHandler>& f) {
    f.Field("ARObjectTransformData", &ARObjectHandler::ARObjectTransformData);
    f.Operation("OnObjectFound", &ARObjectHandler::OnObjectFound);
}

void ARObjectHandler::Start() {
    if (!ARObjectTransformData) {
        engine::Log::Warning("ARObjectTransformData not found");
        return;
    }
    // Holds a copy of the entry; later edits to the asset do not reach it.
    currentObjectData =
        EntryOfActiveScene(ARObjectTransformData->InitialDatas, engine::SceneManager::activeSceneName());
}

void ARObjectHandler::OnObjectFound() {
    if (!currentObjectData) return;
    // The view mode is read at detection, so a change after Start counts.
    if (auto* t = GetProperTransform(ChangeViewMode::viewMode))
        Pose(*t, currentObjectData->PositionOffset, currentObjectData->RotationEulerAngles,
             currentObjectData->ObjectScale);
}

engine::Transform* ARObjectHandler::GetProperTransform(int viewMode) {
    switch (viewMode) {
        case 1:
            return ChildAt(transform(), 0);
        case 2:
            return ChildAt(transform(), 2);
        default:
            engine::Log::Info("Cannot get Proper Transform");
            return nullptr;
    }
}

void CubeRotation::Describe(engine::Fields<CubeRotation>& f) {
    f.Field("cubeDataTransform", &CubeRotation::cubeDataTransform);
    f.Operation("FoundObject", &CubeRotation::FoundObject);
}

void CubeRotation::Start() {
    if (cubeDataTransform)
        currentCubeData =
            EntryOfActiveScene(cubeDataTransform->cubeData, engine::SceneManager::activeSceneName());
}

void CubeRotation::FoundObject() {
    if (!currentCubeData) {
        engine::Log::Warning("CubeDataInitialize not found");
        return;
    }
    auto* holder = ChildAt(transform(), 0);
    if (holder == nullptr) return;
    // The item is a grandchild: first child of the holder, which is the first child of this
    // object. If it is missing, the optional object below is still made.
    if (auto* item = ChildAt(*holder, 0))
        Pose(*item, currentCubeData->offsetPosition, currentCubeData->rotationEulerAngles,
             currentCubeData->scaleItem);
    // Made once per scene, even when the made object was destroyed since.
    if (_objCubeMade || !currentCubeData->objectTemplate) return;
    _objCubeMade = true;
    // Parented to the holder, so it follows the cube.
    objCube = &currentCubeData->objectTemplate->Instantiate(holder);
}

}  // namespace lab::framework
