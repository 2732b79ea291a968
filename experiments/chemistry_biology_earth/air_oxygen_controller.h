// The candle under a jar: the student strikes a match, lights the candle with it and puts the
// match away; only then can the jar's cap be clicked, which lowers it over the candle, shows the
// meter and starts the burning that uses up the jar's oxygen, and after 9.5 s raises the flags of
// the final height and of the oxygen share.
//
// Rules it keeps:
// - The cap answers no click (and its click volume is off) until the match has been put away.
// - The second objective is reported 1 s after the first flag starts to rise, so it lands once the
//   student can read it.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/physics/box_collider.h"
#include "engine/render/animator.h"
#include "engine/render/particle_system.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/interaction/clickable_object.h"
#include "experiment_framework/interaction/draggable.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::chemistry_biology_earth::EighthGrade {

class AirOxygenController : public engine::Component {
  public:
    engine::Ref<engine::ParticleSystem> _matchFireParticle;
    engine::Ref<engine::ParticleSystem> _matchSparkParticle;
    engine::Ref<engine::ParticleSystem> _candleFireParticle;
    engine::Ref<engine::ParticleSystem> _candleSmokeParticle;
    engine::Ref<framework::Draggable> _matchDraggable;
    engine::Ref<engine::GameObject> _matchMeshObject;
    engine::Ref<engine::Animator> _airOxygenAnimation;
    engine::Ref<engine::GameObject> _cap;
    engine::Ref<framework::ClickableObject> _capClickableObject;
    engine::Vector3 _capAnimationStartPos;
    std::shared_ptr<engine::AudioClip> _matchSFX;
    engine::Ref<engine::GameObject> _meter;
    engine::Ref<engine::GameObject> _finalHeightFlag;
    engine::Ref<engine::GameObject> _oxygenPercentageFlag;
    std::shared_ptr<framework::ObjectiveID> _lightUpCandleObjectiveSO;
    std::shared_ptr<framework::ObjectiveID> _moveCapObjectiveSO;

    void LightUpMatch();
    void PutOutMatch();
    void LightUpCandle();
    void ResetMatchPosAndInteraction();
    void MoveCapAndPlayAnimation();

    void Start() override;

    static void Describe(engine::Fields<AirOxygenController>& f);

  private:
    void SetCapClickable(bool clickable);
    void CapInPlace();
    engine::Routine ShowFlags();

    engine::Ref<engine::BoxCollider> _capCollider;
};

}  // namespace lab::chemistry_biology_earth::EighthGrade
