// The process-wide view mode of the experiment scenes (0 3D, 1 marker AR, 2 markerless AR, 3 cube
// AR) and the scene component that applies it when an experiment scene starts: the mode's rig is
// switched on, the experiment root is placed under the mode's target keeping its local pose, and
// the view-mode flags go out on the scene bus. Another mode is applied by reloading the scene.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/serial/type_registry.h"

namespace lab::framework {

class ChangeViewMode : public engine::Component {
  public:
    // Survives scene loads; changed only by ChangeMode and the return-to-menu paths that reset it.
    static inline int viewMode = 0;

    engine::Ref<engine::GameObject> _3DObject;
    engine::Ref<engine::GameObject> _3DView;
    engine::Ref<engine::GameObject> ARCam;
    engine::Ref<engine::GameObject> markerBasedAR;
    engine::Ref<engine::Transform> markerBasedImageTarget;
    engine::Ref<engine::GameObject> markerlessAR;
    engine::Ref<engine::Transform> markerlessTarget;
    engine::Ref<engine::GameObject> cubeBasedAR;
    engine::Ref<engine::Transform> cubeBasedTarget;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    // Stores the mode and loads the active scene again through the content catalogue.
    void ChangeMode(int mode);
    void OnSetArCameraActive(bool state);
    void SetIsExperimentStart();
    void ChangeViewModeOnLoad();

    static void Describe(engine::Fields<ChangeViewMode>& f);
};

}  // namespace lab::framework
