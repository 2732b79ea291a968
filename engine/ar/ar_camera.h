// The AR camera: the camera the image-target engine tracks through. Its enabled flag is the
// engine's scene behaviour; tracking stops while it is disabled or its object inactive.
#pragma once

#include "engine/core/component.h"

namespace engine {

class Camera;

class ARCamera final : public Component {
  public:
    // The camera on the same object (added with the AR camera when the object had none).
    Camera* camera() const;

    // The AR camera of the loaded scenes that is active and enabled, else the first one found
    // (inactive included), else null.
    static ARCamera* main();

    // How often the behaviour was enabled and disabled since it was created.
    int enableCount() const { return _enableCount; }
    int disableCount() const { return _disableCount; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    int _enableCount = 0;
    int _disableCount = 0;
};

}  // namespace engine
