// Metal oxides in water: sodium oxide or magnesium oxide spooned into its beaker runs a fixed
// sequence of spoon, falling powder and stirring (5.5 s), then shows the molecules, the label flag
// and the beaker's pH paper zone, and reports the lesson's objective.
//
// Rules it keeps:
// - Both oxides report the same objective, out of order, each time its sequence ends.
// - Only in an AR view the beaker's camera zone is emptied and camera dragging given back; the 3D
//   view leaves both as they are.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/render/animator.h"
#include "engine/render/particle_system.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/audio/audio_emitters.h"
#include "experiment_framework/interaction/cooldown.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::chemistry_biology_earth {

class OxidReactivityController : public engine::Component {
  public:
    engine::Ref<engine::GameObject> Na2OBowl;
    engine::Ref<engine::Animator> Na2OAnimator;
    engine::Ref<engine::ParticleSystem> Na2OPowderParticle;
    engine::Ref<engine::GameObject> Na2OMolecularPariclesObject;
    engine::Ref<engine::ParticleSystem> Na2oSpoonSpin;
    engine::Ref<engine::GameObject> na2oBesherHighlight;
    engine::Ref<engine::GameObject> na2oFlag;
    engine::Ref<engine::GameObject> na2oPhDetector;
    engine::Ref<framework::Cooldown> na2oCameraCooldown;
    engine::Ref<engine::GameObject> MgOBowl;
    engine::Ref<engine::Animator> MgOAnimator;
    engine::Ref<engine::ParticleSystem> MgOPowderParticle;
    engine::Ref<engine::GameObject> MgOMolecularPariclesObject;
    engine::Ref<engine::ParticleSystem> MgOSpoonSpin;
    engine::Ref<engine::GameObject> MgOBesherHighlight;
    engine::Ref<engine::GameObject> mgoFlag;
    engine::Ref<engine::GameObject> mgoPhDetector;
    engine::Ref<framework::Cooldown> mgoCameraCooldown;
    std::shared_ptr<framework::ObjectiveID> dissolveMetalicOxidsID;
    engine::Ref<framework::AudioPlayerButton> audioPlayerButton;

    void DoNa2ODissolve();
    void DoMgODissolve();

    static void Describe(engine::Fields<OxidReactivityController>& f);

  private:
    // One oxide's parts, as the two sets of fields give them.
    struct Oxide {
        engine::Ref<engine::GameObject> bowl;
        engine::Ref<engine::Animator> spoon;
        engine::Ref<engine::ParticleSystem> powder;
        engine::Ref<engine::GameObject> molecules;
        engine::Ref<engine::ParticleSystem> stirring;
        engine::Ref<engine::GameObject> highlight;
        engine::Ref<engine::GameObject> flag;
        engine::Ref<engine::GameObject> phDetector;
        engine::Ref<framework::Cooldown> cameraCooldown;
    };
    engine::Routine Dissolve(Oxide oxide);
};

}  // namespace lab::chemistry_biology_earth
