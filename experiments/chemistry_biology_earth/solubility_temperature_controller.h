// Solubility and temperature: the student pours a powder into water, then lights the burner under the
// beaker. The pour empties the heap and brings the undissolved powder into view; the heating runs six
// steps, each counting the thermometer from one temperature to the next and then showing its text,
// while the undissolved powder shrinks and the water finally boils.
//
// Rules it keeps:
// - The burner answers only once the pour is done; every later click toggles the flame, and only the
//   first lighting starts the heating, so a second click does not run the steps twice.
// - Each step's text stays shown while the next step counts; texts are never hidden here.
// - A scene that gives fewer than the seven records (the pour's and six steps) logs one error and
//   the bench stays off.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiments/chemistry_biology_earth/powder_blend_shape_controller.h"
#include "experiments/chemistry_biology_earth/stage_scaler.h"

namespace lab::chemistry_biology_earth {

// The reading of the bench's thermometer, in whole degrees while it counts.
class Thermometer : public engine::Component {
  public:
    engine::Ref<engine::Text> _temperatureText;

    void SetTemperatureText(float temperature);
    // Counts from startValue to endValue over duration; a new count leaves one already running.
    void SetTemperatureWithLerp(float startValue, float endValue, float duration);

    static void Describe(engine::Fields<Thermometer>& f);
};

namespace EighthGrade {

struct SolubilityTemperatureSolutionsData {
    float primaryTemperature = 0.0f;
    float secondaryTemperature = 0.0f;
    float lerpDuration = 0.0f;
    engine::Ref<engine::GameObject> textObject;

    static void Describe(engine::Fields<SolubilityTemperatureSolutionsData>& f);
};

class SolubilityTemperatureController : public engine::Component {
  public:
    engine::Ref<engine::ParticleSystem> _fireParticle;
    engine::Ref<engine::ParticleSystem> _boilingParticle;
    engine::Ref<engine::ParticleSystem> _blendingParticle;
    engine::Ref<StageScaler> _remainingPowderScaler;
    engine::Ref<PowderBlendShapeController> _powderController;
    engine::Ref<Thermometer> _thermometer;
    // Record 0 is the pour's (only its text is used); 1 to 6 are the heating steps.
    std::vector<SolubilityTemperatureSolutionsData> _solubilityTemperatureSolutionsDatas;
    engine::Ref<engine::Transform> _remainingValueFlag;
    engine::Ref<engine::Collider> _burnerCollider;
    std::shared_ptr<framework::ObjectiveID> _pourPowderObjectiveID;
    std::shared_ptr<framework::ObjectiveID> _clickFlameObjectiveID;
    bool canActivateFire = false;

    void PourPowder();
    void ToggleFireParticle();

    void Start() override;

    static void Describe(engine::Fields<SolubilityTemperatureController>& f);

  private:
    engine::Routine Pour();
    engine::Routine Heat();
    void ShowText(int record);

    bool _ready = false;
    bool _heatingStarted = false;
};

}  // namespace EighthGrade
}  // namespace lab::chemistry_biology_earth
