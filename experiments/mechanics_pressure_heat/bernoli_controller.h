// The Bernoulli pipe: water is let into a pipe of several sections, each with a pressure gauge and
// its needle, a pressure and a speed readout, a rotating part and a formula card. Opening the water
// fills the pipe (a shader value) and, section by section at its authored time, counts the readouts
// up to that section's authored pressure and speed, turns its needle and then lets it tremble,
// spins its rotating part and pops its card up. Nothing is computed: the scene's numbers are shown
// in order.
//
// Rules it keeps:
// - The section lists are parallel; the sections are as many as the shortest of them (a list
//   shorter than RotationMotors is said once, as a warning).
// - A needle rests at -225.47 degrees about its local x and turns about local x alone to its
//   target, taking the whole turn even past a circle; its trembling starts when it arrives.
// - The timed run keeps the shared pattern: every delayed action runs once started, a reset
//   included (a section whose time is past the run's end still pops up after a reset).
// - Without "_Fillness" on the pipe's material the opening is refused with an error line, the
//   stream hidden again and play shown again.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/render/material_property_block.h"
#include "engine/render/renderer.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/channels/scriptable_event.h"
#include "experiment_framework/effects/motion_effects.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiment_framework/utilities/readouts.h"

namespace lab::mechanics_pressure_heat {

// Makes a gauge needle tremble: a sine-shaped turn about one of its own axes, on top of the pose it
// had when it first ran.
class Oscillator : public engine::Component {
  public:
    float maxAngle = 5.0f;
    // Oscillations per second.
    float frequency = 10.0f;
    float multiplier = 1.0f;
    engine::Vector3 localAxis{0, 0, 1};
    engine::Quaternion startRotation = engine::Quaternion::identity();
    engine::Vector3 worldAxis;

    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<Oscillator>& f);
};

class BernoliController : public engine::Component {
  public:
    using Channel = std::shared_ptr<framework::BoolScriptableEvent>;

    static constexpr std::string_view propertyName = "_Fillness";
    static constexpr float kNeedleRest = -225.47f;
    static constexpr float kResetDelay = 0.5f;
    static constexpr float kCardScale = 0.5f;
    static constexpr float kCardSeconds = 1.0f;

    engine::Ref<engine::GameObject> waterParticle;
    std::vector<engine::Ref<framework::TextNumberWithNoise>> pressuresText;
    std::vector<engine::Ref<framework::TextNumberWithNoise>> speedText;
    std::vector<engine::Ref<framework::RotationMotor>> RotationMotors;
    std::vector<engine::Ref<Oscillator>> Oscillators;
    std::vector<engine::Ref<engine::Transform>> FormulsObjects;
    std::vector<float> RotationMotorsTimer;
    std::vector<float> PressureValue;
    std::vector<float> SpeedValue;
    std::vector<float> OscillatorsAngels;
    float waterStartValue = 0.0f;
    float waterFillCompleteValue = 1.0f;
    engine::Ref<engine::GameObject> shaderObj;
    float resetTime = 0.0f;
    std::shared_ptr<framework::ObjectiveID> startButtonQuestID;
    float questDelayTime = 0.0f;
    engine::Ref<engine::GameObject> canvasResult;
    Channel setPlayButtonActiveEvent;
    Channel setResetButtonActiveEvent;
    engine::SceneEvent<> formulationUpEvent;

    void OpenWater();
    void ResetExperiment();
    void SetMeasureText(engine::Ref<framework::TextNumberWithNoise> pressure, float pValue,
                        engine::Ref<framework::TextNumberWithNoise> speed, float sValue, float duration,
                        engine::Ref<Oscillator> oscillator, float angleTarget);

    // How many sections the lists describe together.
    int SectionCount();

    void Awake() override;

    static void Describe(engine::Fields<BernoliController>& f);

  private:
    void SetFill(float value);
    void StartSection(int i);

    engine::Ref<engine::Renderer> _renderer;
    std::unique_ptr<engine::MaterialPropertyBlock> _block;
    int _propertyId = 0;
    bool _shortListsSaid = false;
};

}  // namespace lab::mechanics_pressure_heat
