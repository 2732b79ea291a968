// An image-target observer: a component on the object that holds a target's content. It raises
// OnTargetFound when its target comes into view while tracking runs, and OnTargetLost when the
// target leaves the view or tracking stops. Scenes bind operations to both events; code finds the
// observers of a scene with FindObjectsOfType<ImageTargetObserver>(true), inactive ones included.
//
// Rules it keeps:
// - Events come from the AR stage of the frame (ar_session.h), once per change: showing a target
//   that is already tracked raises nothing.
// - An observer that is disabled or deactivated stops tracking without an event; when it is active
//   again and its target is still in view, it is found again.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/serial/binding.h"
#include "engine/serial/json_model.h"

namespace engine {

class ImageTargetObserver final : public Component {
  public:
    // The name of the image this observer tracks ("Frog", "Cube").
    std::string targetName;
    SceneEvent<> OnTargetFound;
    SceneEvent<> OnTargetLost;

    ImageTargetObserver() = default;
    // A copy starts untracked: it is found at its first frame with the target in view.
    ImageTargetObserver(const ImageTargetObserver& other)
        : Component(other),
          targetName(other.targetName),
          OnTargetFound(other.OnTargetFound),
          OnTargetLost(other.OnTargetLost) {}

    bool isTracked() const { return _tracked; }

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(Fields<ImageTargetObserver>& f) {
        f.Field("targetName", &ImageTargetObserver::targetName);
        f.Field("OnTargetFound", &ImageTargetObserver::OnTargetFound);
        f.Field("OnTargetLost", &ImageTargetObserver::OnTargetLost);
    }

  private:
    friend struct ARFrame;
    bool _tracked = false;
};

}  // namespace engine
