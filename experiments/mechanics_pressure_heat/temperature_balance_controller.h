// The thermal-equilibrium experiment: a piece of ice is put into a vessel of water, and the
// temperatures and masses of both glide to the equilibrium of the chosen case while the water level
// and the ice's size follow. The numbers show on labels in the scene.
//
// Rules it keeps:
// - Every frame the labels show the present values: temperatures as "#.0" (0 reads ".0", -0.5 reads
//   "-.5"), masses as whole numbers; the two ice labels only while the ice has mass.
// - A restart shows the draggable ice, stops every running tween of the scene (others' included)
//   without completing them, cancels a result still waiting and puts the ice and the water back; the
//   numbers stay as they were until a case is chosen.
// - The result comes 2 s after ShowResult: six tweens of 10 s (in-out sine) to the case's final
//   values, and the case's objective at once, out of order. A second ShowResult replaces the waiting
//   one; without cases there is nothing to show.
// - A case outside the scene's list is refused with one error line, after the restart.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::mechanics_pressure_heat {

class TemperatureBalanceController : public engine::Component {
  public:
    // One case: where the water and the ice start and where they meet.
    struct TempBalanceExpMode {
        float waterInitialTemp = 0.0f;
        float waterFinalTemp = 0.0f;
        int waterInitialWeight = 500;
        int waterFinalWeight = 600;
        float waterFinalHeight = 0.0f;
        float iceInitialTemp = 0.0f;
        float iceFinalTemp = 0.0f;
        int iceInitialWeight = 100;
        int iceFinalWeight = 0;
        float iceFinalScale = 0.0f;

        static void Describe(engine::Fields<TempBalanceExpMode>& f);
    };

    static constexpr float kResultDelay = 2.0f;
    static constexpr float kResultSeconds = 10.0f;

    std::vector<TempBalanceExpMode> experimentModes;
    engine::Ref<engine::TextMesh> waterTempTxt;
    engine::Ref<engine::TextMesh> waterWeightTxt;
    engine::Ref<engine::TextMesh> iceTempTxt;
    engine::Ref<engine::TextMesh> iceWeightTxt;
    engine::Ref<engine::TextMesh> iceInitialTempTxt;
    engine::Ref<engine::Transform> water;
    engine::Ref<engine::Transform> icePiece;
    engine::Ref<engine::GameObject> icePieceDraggable;
    std::shared_ptr<framework::ObjectiveID> moveIce1ObjetiveId;
    std::shared_ptr<framework::ObjectiveID> moveIce2ObjetiveId;
    std::shared_ptr<framework::ObjectiveID> moveIce3ObjetiveId;
    std::shared_ptr<framework::ObjectiveID> moveIce4ObjetiveId;

    int modeIndex = 0;
    float waterTemp = 0.0f;
    int waterWeight = 0;
    float iceTemp = 0.0f;
    int iceWeight = 0;
    float waterInitialHeight = 0.0f;

    void ChangeExperimentMode(int mode);
    void RestartExperiment();
    void ShowResult();

    // Whether a result is waiting to start.
    bool IsResultPending() const { return _result.IsRunning(); }

    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<TemperatureBalanceController>& f);

  private:
    void RunResult();

    engine::RoutineHandle _result;
};

}  // namespace lab::mechanics_pressure_heat
