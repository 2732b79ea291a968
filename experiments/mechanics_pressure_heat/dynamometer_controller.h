// The weight-on-other-planets experiment: a spring scale holds a weight; each planet button swaps
// the ground and the planet for that planet's (with a puff) and, with the weight hung, stretches
// the spring to that planet's length while the reading shows that planet's value. The Earth's step
// of the change-planet objective is done at the start, each other planet's on its first visit.
//
// Rules it keeps:
// - A planet reports its step only while the change-planet objective is the quest's current one
//   (as the quest last announced it), and once; a visit under another objective reports nothing and
//   leaves the planet to report later.
// - Hanging the weight stretches nothing by itself: the spring follows at the next planet change,
//   its local y scale reaching the planet's in balanceDuration with an elastic overshoot.
// - A planet the scene does not list, or a start without planets, is refused with one error line;
//   a scene without the reading or the puff still swaps the planets.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::mechanics_pressure_heat {

class DynamometerController : public engine::Component {
  public:
    // One planet; entry 0 of the list is the Earth.
    struct DynanometerExpMode {
        engine::Ref<engine::GameObject> groundObj;
        engine::Ref<engine::GameObject> planetObj;
        float dynanometerFinalScale = 1.0f;
        float dynanometerAmount = 20.0f;
        bool relateQuestIsDone = false;

        static void Describe(engine::Fields<DynanometerExpMode>& f);
    };

    std::vector<DynanometerExpMode> experimentModes;
    engine::Ref<engine::ParticleSystem> changeModeParticle;
    float balanceDuration = 1.0f;
    // Stretched along its local y.
    engine::Ref<engine::Transform> dynanometerSpring;
    engine::Ref<engine::TextMesh> dynanometerTxt;
    std::shared_ptr<framework::ObjectiveID> changePlanetQuestID;

    int modeIndex = 0;
    std::shared_ptr<framework::QuestObjectiveSO> currentObjective;

    bool IsWeightOnDynanometer() const { return isWeightOnDynanometer; }
    // Scene-bound: the weight hung on the scale or taken off.
    void SetIsWeightOnDynanometer(bool value) { isWeightOnDynanometer = value; }

    // Scene-bound: the planet buttons.
    void ChangeMode(int selectedMode);
    void DoneEarthQuest();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    static void Describe(engine::Fields<DynamometerController>& f);

  private:
    void OnCurrentObjectiveChanged(std::shared_ptr<framework::QuestObjectiveSO> objective);
    void ShowOnly(int mode);

    bool isWeightOnDynanometer = false;
};

}  // namespace lab::mechanics_pressure_heat
