// The scene bus of an experiment scene: view-mode flags, flag and description signals, model
// switching, drag, drop-zone and camera-held pick-up signals, timers and camera interaction
// (rules in hub_event.h). It is not the application event bus of the menus, which carries payload
// objects between screens; this one carries typed arguments between scene components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/render/timeline_asset.h"
#include "experiment_framework/hubs/hub_event.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

// The solubles of the conductivity lesson a draggable container can carry.
enum class SolubleName : std::int32_t { Suger = 0, Salt = 1, HCL = 2 };

// Each event is a static inline member, so every source file that includes this header shares the
// same subscriber list. Nothing is remembered between raises: a component that subscribes after a
// mode was announced does not receive that value and has to get it another way.
class EventManager {
  public:
    EventManager() = delete;

    // A PanStatus number.
    static inline HubEvent<int> isPanMode;
    static inline HubEvent<> Switch3dModel;
    static inline HubEvent<bool> activateFlags;
    // The arguments are objective id, delay, description, title and audio clip. Description and
    // title are both strings, so swapping them compiles without an error. The id and the clip are
    // shared pointers and may be null: the toggle bar raises this with a null id and a delay of 0.
    static inline HubEvent<std::shared_ptr<ObjectiveID>, float, std::string, std::string,
                           std::shared_ptr<engine::AudioClip>>
        ShowFlagDescription;
    static inline HubEvent<int> activateModel;
    // The soluble is part of every raise, so a caller has to name one even when the state is
    // false.
    static inline HubEvent<bool, SolubleName> IsDraggingSolubleContainer;
    static inline HubEvent<bool> CanPickupContainers;
    static inline HubEvent<std::shared_ptr<engine::TimelineAsset>> PlayTimelineAsset;
    // The three view-mode flags are independent events. Raising one does not raise or clear
    // another, so a caller that switches modes must send each flag its listeners need.
    static inline HubEvent<bool> isARMode;
    static inline HubEvent<bool> isCubeARMode;
    static inline HubEvent<bool> is3DMode;
    static inline HubEvent<bool> cameraCanDrag;
    static inline HubEvent<> ActivateTimer;
    static inline HubEvent<> TimeIsUp;
    static inline HubEvent<bool> ParticleToggleClicked;
    static inline HubEvent<bool> ObjectSnapped;
    static inline HubEvent<bool> DetailsMod;
    static inline HubEvent<> CooldownTriggerExit;
    // Passes a Ref rather than a raw pointer, so a subscriber that stores the target can resolve
    // it again later and check for null.
    static inline HubEvent<engine::Ref<engine::GameObject>> DragWithCameraTargetChanged;
    static inline HubEvent<> DropDragWithCamera;
    static inline HubEvent<bool> SetCameraMovementInteract;
    static inline HubEvent<bool> SetARCameraActive;

    static void InvokePanMode(int panMode) { isPanMode.Invoke(panMode); }
    static void InvokeSwitch3dModel() { Switch3dModel.Invoke(); }
    static void InvokeActivateFlags(bool activate) { activateFlags.Invoke(activate); }
    // Returns only after the subscribers have run, because hub events are synchronous; the delay
    // is just a value handed to them and nothing waits here.
    static void InvokeShowFlagDescription(std::shared_ptr<ObjectiveID> objectiveID, float delay,
                                          std::string description, std::string title,
                                          std::shared_ptr<engine::AudioClip> audioClip) {
        ShowFlagDescription.Invoke(std::move(objectiveID), delay, std::move(description), std::move(title),
                                   std::move(audioClip));
    }
    // The number is passed on unchecked, so its valid range is decided by the subscribers.
    static void InvokeActivateModel(int modelNumber) { activateModel.Invoke(modelNumber); }
    static void InvokeIsDraggingSolubleContainer(bool state, SolubleName solubleName) {
        IsDraggingSolubleContainer.Invoke(state, solubleName);
    }
    static void InvokeCanPickupContainers(bool state) { CanPickupContainers.Invoke(state); }
    static void InvokePlayTimelineAsset(std::shared_ptr<engine::TimelineAsset> timeline) {
        PlayTimelineAsset.Invoke(std::move(timeline));
    }
    static void InvokeIsARMode(bool isAR) { isARMode.Invoke(isAR); }
    static void InvokeIsCubeARMode(bool state) { isCubeARMode.Invoke(state); }
    static void InvokeIs3DMode(bool state) { is3DMode.Invoke(state); }
    static void InvokeCameraCanDrag(bool state) { cameraCanDrag.Invoke(state); }
    static void InvokeActivateTimer() { ActivateTimer.Invoke(); }
    static void InvokeTimeIsUp() { TimeIsUp.Invoke(); }
    static void InvokeParticleToggleClicked(bool state) { ParticleToggleClicked.Invoke(state); }
    static void InvokeObjectSnapped(bool state) { ObjectSnapped.Invoke(state); }
    static void InvokeDetailsMod(bool state) { DetailsMod.Invoke(state); }
    static void InvokeCooldownTriggerExit() { CooldownTriggerExit.Invoke(); }
    // The previous target is not sent along, so a subscriber that needs it must keep it itself.
    static void InvokeDragWithCameraTargetChanged(engine::Ref<engine::GameObject> target) {
        DragWithCameraTargetChanged.Invoke(std::move(target));
    }
    static void InvokeDropDragWithCamera() { DropDragWithCamera.Invoke(); }
    static void InvokeSetCameraMovementInteract(bool state) { SetCameraMovementInteract.Invoke(state); }
    static void InvokeSetARCameraActive(bool state) { SetARCameraActive.Invoke(state); }
};

}  // namespace lab::framework
