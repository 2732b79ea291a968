/*
 * Runs the experiment as a chain in which the end of one tween sequence starts the next step.
 * Lowering ends by starting the countdown, whose end comes back as an event and raises the pieces;
 * raising ends by freeing the holder, and a snap event then leads to the wax and the result. The
 * flags objectsAreInWater and _lowering decide which requests are accepted, and draggableEnable
 * decides whether the holder is freed.
 */
#include "experiments/mechanics_pressure_heat/heat_capacity_controller.h"

#include <algorithm>

#include "engine/tween/property_tweens.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "experiment_framework/hubs/audio_event_manager.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run.h"

namespace lab::mechanics_pressure_heat {

namespace {

using experiments::DelayCallBack;
using experiments::Raise;
using framework::EventManager;

}  // namespace

void HeatCapacityController::Describe(engine::Fields<HeatCapacityController>& f) {
    using H = HeatCapacityController;
    f.Field("boilingMovableObjects", &H::boilingMovableObjects);
    f.Field("handel", &H::handel);
    f.Field("vaxTops", &H::vaxTops);
    f.Field("metalHolders", &H::metalHolders);
    f.Field("animators", &H::animators);
    f.Field("forksParent", &H::forksParent);
    f.Field("downPanel", &H::downPanel);
    f.Field("dropMetalsQuestID", &H::dropMetalsQuestID);
    f.Field("setPlayButtonActiveEvent", &H::setPlayButtonActiveEvent);
    f.Field("_audioClipList", &H::_audioClipList);
    f.Operation("PlaceObjectsInWater", &H::PlaceObjectsInWater);
}

// An index past the end gives null just as an empty entry does, so callers need a single test
// before playing.
std::shared_ptr<engine::AudioClip> HeatCapacityController::Clip(std::size_t index) const {
    return index < _audioClipList.size() ? _audioClipList[index] : nullptr;
}

void HeatCapacityController::SetHandelDraggable(bool draggable) {
    if (framework::Draggable* drag = handelDraggable.Get()) drag->SetEnabled(draggable);
}

// The drag is looked up once, through `handel`, so that reference must be set before the component
// awakes.
void HeatCapacityController::Awake() {
    if (engine::GameObject* holder = handel.Get())
        handelDraggable = holder->GetComponent<framework::Draggable>();
    SetHandelDraggable(false);
}

void HeatCapacityController::OnEnable() {
    // Both view events lead to the same handler, so either kind of view locks the holder.
    EventManager::TimeIsUp.Add(this, &HeatCapacityController::OnTimerIsUp);
    EventManager::ObjectSnapped.Add(this, &HeatCapacityController::OnObjectSnapped);
    EventManager::isARMode.Add(this, &HeatCapacityController::OnIsARMode);
    EventManager::isCubeARMode.Add(this, &HeatCapacityController::OnIsARMode);
}

// The events are static and do not belong to this component, so each Add in OnEnable needs its
// matching Remove here.
void HeatCapacityController::OnDisable() {
    EventManager::TimeIsUp.Remove(this, &HeatCapacityController::OnTimerIsUp);
    EventManager::ObjectSnapped.Remove(this, &HeatCapacityController::OnObjectSnapped);
    EventManager::isARMode.Remove(this, &HeatCapacityController::OnIsARMode);
    EventManager::isCubeARMode.Remove(this, &HeatCapacityController::OnIsARMode);
}

void HeatCapacityController::Start() {
    StartRoutine(DelayCallBack([this] { StartWithDelay(); }, 1.0f));
    if (auto fire = Clip(0)) framework::AudioEventManager::InvokeSfxLoopPlay(fire, "fire", 1.0f);
}

void HeatCapacityController::StartWithDelay() {
    EventManager::InvokeCameraCanDrag(false);
}

void HeatCapacityController::OnIsARMode(bool isARMode) {
    // A false report does not set the flag back. The flag is read in PiecesOutOfWater, when the
    // pieces have come up.
    if (isARMode) draggableEnable = false;
}

void HeatCapacityController::MovePieces(float dy, void (HeatCapacityController::*arrived)()) {
    engine::Sequence all = engine::Sequence::Create();
    // Every move is inserted at 0, so they run side by side and the sequence lasts one move, 3 s,
    // however many pieces there are. `arrived` therefore runs once for all of them.
    for (const auto& piece : boilingMovableObjects)
        if (engine::Transform* t = piece.Get())
            all.Insert(0, engine::TweenLocalMoveY(*t, dy, kWaterMoveSeconds).SetRelative());
    all.SetLink(gameObject()).OnComplete([this, arrived] { (this->*arrived)(); });
}

void HeatCapacityController::PlaceObjectsInWater() {
    // objectsAreInWater stays true until the pieces are up again, so play is also refused during
    // the rise.
    if (objectsAreInWater || _lowering) return;
    if (auto effect = Clip(1)) framework::AudioEventManager::InvokeStartSfxAudio(effect);
    SetHandelDraggable(false);
    Raise(setPlayButtonActiveEvent, false);
    // Must come before MovePieces, or it would stop the new sequence as well.
    engine::Tweens::KillAll();
    _lowering = true;
    MovePieces(-kWaterDepth, &HeatCapacityController::PiecesInWater);
}

void HeatCapacityController::PiecesInWater() {
    // Both flags change before the countdown is started, so a time-up raised from within that call
    // would already find the pieces in the water.
    _lowering = false;
    objectsAreInWater = true;
    EventManager::InvokeActivateTimer();
}

void HeatCapacityController::OnTimerIsUp() {
    RemoveObjectsFromWater();
}

void HeatCapacityController::RemoveObjectsFromWater() {
    // A time-up that comes before the pieces have arrived, or after they are up, is dropped here.
    if (!objectsAreInWater) return;
    engine::Tweens::KillAll();
    MovePieces(kWaterDepth, &HeatCapacityController::PiecesOutOfWater);
}

void HeatCapacityController::PiecesOutOfWater() {
    objectsAreInWater = false;
    if (draggableEnable) SetHandelDraggable(true);
    EventManager::InvokeCameraCanDrag(true);
}

void HeatCapacityController::OnObjectSnapped(bool snapped) {
    // Done for a false snap too, which then leaves everything where it stopped.
    engine::Tweens::KillAll();
    if (!snapped) return;
    engine::Sequence sequence = engine::Sequence::Create();
    if (engine::Transform* forks = forksParent.Get())
        sequence.Insert(0, engine::TweenLocalRotate(*forks, {0, 0, 90}, 2.0f));
    for (const auto& holder : metalHolders)
        if (engine::Transform* t = holder.Get())
            sequence.Insert(0, engine::TweenLocalMoveY(*t, -kWaxDepth, 0.5f).SetRelative());
    // Placed at 2 s, the end of the forks' turn, so the holders change parent in their final pose.
    sequence.InsertCallback(2.0f, [this] { SetPiecesOnWax(); });
    sequence.SetLink(gameObject()).OnComplete([this] { ShowResult(); });
}

void HeatCapacityController::SetPiecesOnWax() {
    const std::size_t pairs = std::min(vaxTops.size(), metalHolders.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        engine::Transform* holder = metalHolders[i].Get();
        engine::Transform* top = vaxTops[i].Get();
        // The `true` keeps the world position, so the holder does not jump when its parent
        // changes.
        if (holder != nullptr && top != nullptr) holder->SetParent(top, true);
    }
    // Not limited to the pairs above: an animator starts even if its holder or wax top is absent.
    for (const auto& animator : animators)
        if (engine::Animator* a = animator.Get()) a->SetEnabled(true);
    if (auto melting = Clip(2)) framework::AudioEventManager::InvokeStartSfxAudio(melting);
}

void HeatCapacityController::ShowResult() {
    // The lambda holds its own copy of the objective, so the report does not read the member
    // seconds later. Counted from the snap, it comes at 2 + 6 + 1 = 9 s.
    const auto report = [objective = dropMetalsQuestID] {
        framework::QuestEventManager::InvokeDoneTheQuestObjective(objective);
    };
    engine::CanvasGroup* panel = downPanel.Get();
    if (panel == nullptr) {
        report();
        return;
    }
    engine::TweenFade(*panel, 1.0f, 1.0f).SetDelay(6.0f).OnComplete(report);
}

}  // namespace lab::mechanics_pressure_heat
