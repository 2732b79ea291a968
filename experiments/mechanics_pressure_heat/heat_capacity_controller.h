// The heat-capacity experiment: metal pieces are lowered into boiling water over a fire, stay there
// while the framework's countdown runs, come up hot and are then dragged on their holder onto wax
// blocks, where the wax under them melts.
//
// Rules it keeps:
// - The holder cannot be dragged until the pieces are up again, and never in an augmented-reality
//   or cube view once one has been reported.
// - Each step first stops every running tween of the scene, other components' included, without
//   completing them: what was moving stands where it is.
// - The pieces move relative to where they stand, all at once, and the next step waits for the last
//   of them. A second play while they go down is ignored, so they never end deeper than one move.
// - Snapped onto the wax: the forks turn in 2 s while the holders go down 0.074 in 0.5 s; at 2 s each
//   holder is put on its wax top where it is in the world (over the shorter of the two lists) and the
//   wax animations start; 6 s after the turn the panel fades in over 1 s and then the objective is
//   reported in order.
// - A clip, the holder's drag or a reference the scene left out is passed over.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/render/animator.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/canvas_group.h"
#include "experiment_framework/channels/scriptable_event.h"
#include "experiment_framework/interaction/draggable.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::mechanics_pressure_heat {

class HeatCapacityController : public engine::Component {
  public:
    // How far the pieces go down into the water, and back up.
    static constexpr float kWaterDepth = 0.33f;
    static constexpr float kWaterMoveSeconds = 3.0f;
    // How far the holders go down onto the wax.
    static constexpr float kWaxDepth = 0.074f;

    std::vector<engine::Ref<engine::Transform>> boilingMovableObjects;
    engine::Ref<engine::GameObject> handel;
    std::vector<engine::Ref<engine::Transform>> vaxTops;
    std::vector<engine::Ref<engine::Transform>> metalHolders;
    std::vector<engine::Ref<engine::Animator>> animators;
    engine::Ref<engine::Transform> forksParent;
    engine::Ref<engine::CanvasGroup> downPanel;
    std::shared_ptr<framework::ObjectiveID> dropMetalsQuestID;
    std::shared_ptr<framework::BoolScriptableEvent> setPlayButtonActiveEvent;
    // [0] the fire loop, [1] the pieces going into the water, [2] the wax melting.
    std::vector<std::shared_ptr<engine::AudioClip>> _audioClipList;

    bool objectsAreInWater = false;
    engine::Ref<framework::Draggable> handelDraggable;
    bool draggableEnable = true;

    void PlaceObjectsInWater();
    void RemoveObjectsFromWater();
    void OnTimerIsUp();
    void OnObjectSnapped(bool snapped);
    void OnIsARMode(bool isARMode);
    void StartWithDelay();

    // Whether the pieces are on their way down.
    bool IsLowering() const { return _lowering; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    static void Describe(engine::Fields<HeatCapacityController>& f);

  private:
    std::shared_ptr<engine::AudioClip> Clip(std::size_t index) const;
    void SetHandelDraggable(bool draggable);
    // Moves every piece by `dy` along its local vertical axis and calls `arrived` after the last.
    void MovePieces(float dy, void (HeatCapacityController::*arrived)());
    void PiecesInWater();
    void PiecesOutOfWater();
    void SetPiecesOnWax();
    void ShowResult();

    bool _lowering = false;
};

}  // namespace lab::mechanics_pressure_heat
