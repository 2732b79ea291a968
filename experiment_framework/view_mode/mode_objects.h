// Small components that follow the view mode or raise one bus event: objects kept only in some
// modes, and the particle toggle of one experiment.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/particle_system.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/toggle.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

// Switches its object off in the modes it does not belong to; it never switches anything on.
class ActiveOnSpecificMode : public engine::Component {
  public:
    bool activeOn3DMode = false;
    bool activeOnARMode = false;

    void Start() override;

    static void Describe(engine::Fields<ActiveOnSpecificMode>& f) {
        f.Field("activeOn3DMode", &ActiveOnSpecificMode::activeOn3DMode);
        f.Field("activeOnARMode", &ActiveOnSpecificMode::activeOnARMode);
    }
};

// Its object is shown in the 3D view and hidden in every AR mode.
class ARModeItemRemover : public engine::Component {
  public:
    void Start() override;

    static void Describe(engine::Fields<ARModeItemRemover>& f) { (void)f; }
};

class ParticleToggle : public engine::Component {
  public:
    std::vector<engine::Ref<engine::ParticleSystem>> particleSystemList;
    std::shared_ptr<ObjectiveID> objectiveID;
    engine::Ref<engine::Toggle> toggle;
    bool setActivateParticleObject = false;
    bool toggleValue = false;

    bool ToggleValue() const { return toggleValue; }

    void Start() override;
    void OnToggleValueChanged(bool value);

    static void Describe(engine::Fields<ParticleToggle>& f) {
        f.Field("particleSystemList", &ParticleToggle::particleSystemList);
        f.Field("objectiveID", &ParticleToggle::objectiveID);
        f.Field("setActivateParticleObject", &ParticleToggle::setActivateParticleObject);
        f.Operation("OnToggleValueChanged", &ParticleToggle::OnToggleValueChanged);
    }
};

}  // namespace lab::framework
