// A frog model that starts its animation ("isActive") when it is shown: in the 3D view, or when an
// image target of the scene comes into view in augmented reality. It is never set back.
//
// Rules it keeps:
// - Every image-target observer of the scene is found when the frog is created, inactive ones
//   included.
// - The frog's handlers on the observers and on the scene bus go with it: none outlives the scene.
// - It hears the 3D view only if it starts before the view mode is applied (the scene bus says it
//   once), so scenes place the frog before the object that applies it.
#pragma once

#include <utility>
#include <vector>

#include "engine/ar/image_target_observer.h"
#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/ref.h"
#include "engine/render/animator.h"
#include "engine/serial/type_registry.h"

namespace lab::chemistry_biology_earth {

class FrogController : public engine::Component {
  public:
    std::vector<engine::Ref<engine::ImageTargetObserver>> observers;
    // The frog's animation; its own animator when the scene sets none.
    engine::Ref<engine::Animator> animator;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Describe(engine::Fields<FrogController>& f);

  private:
    void Activate();
    void On3DMode(bool is3D);

    std::vector<std::pair<engine::Ref<engine::ImageTargetObserver>, engine::DelegateToken>> _found;
    bool _listening = false;
};

}  // namespace lab::chemistry_biology_earth
