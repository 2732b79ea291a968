/*
 * Switches a socket's lamp between loose and placed, finds sockets in a list, and drives their
 * glows and light groups. The functions keep no state of their own: SetPlaced writes
 * LightBulbIsPlaced, and the glow, light group and first-placed functions go by that flag.
 * SetPlaced touches neither glow nor light group, so these follow a change only once
 * TweenPlacedGlows and UpdateLampLightsState are called, the latter with the caller's own count.
 */
#include "experiments/electricity_optics/light_bulb_place_holder.h"

#include <memory>

#include "engine/render/material.h"
#include "engine/tween/property_tweens.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/interaction/draggable.h"

namespace lab::electricity_optics {

void LightBulbPlaceHolder::Describe(engine::Fields<LightBulbPlaceHolder>& f) {
    using L = LightBulbPlaceHolder;
    f.Field("ParticleObject", &L::ParticleObject);
    f.Field("LightBulbIsPlaced", &L::LightBulbIsPlaced);
    f.Field("PlacedLampObject", &L::PlacedLampObject);
    f.Field("DraggableLampObject", &L::DraggableLampObject);
    f.Field("LampLightMeshRenderer", &L::LampLightMeshRenderer);
    f.Field("LampLightParent", &L::LampLightParent);
    f.Field("PlaceCollider", &L::PlaceCollider);
    f.Field("LampResistence", &L::LampResistence);
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

// Dropping can call back into the board and clear its current place, so a caller has to take what
// it needs from there first.
void DropDrag(engine::GameObject* object) {
    if (object == nullptr) return;
    if (auto* drag = object->GetComponent<framework::Draggable>()) drag->Drop();
}

// Moves up by one per call, however far ahead `placed` is: with 3 placed and 1 reported, the first
// call makes it 2 and the second 3. With 2 placed and 3 reported it changes nothing.
bool IsNewHighestCount(int placed, int& reported) {
    if (reported >= placed) return false;
    ++reported;
    return true;
}

void ReleaseDropZones() {
    framework::EventManager::InvokeCameraCanDrag(true);
    framework::EventManager::InvokeCooldownTriggerExit();
}

void LightBulbPlaceHolder::SetPlaced(bool placed) {
    SetShown(PlacedLampObject, placed);
    LightBulbIsPlaced = placed;
    SetShown(DraggableLampObject, !placed);
}

void LightBulbPlaceHolder::ShowParticle(bool shown) const {
    SetShown(ParticleObject, shown);
}

void LightBulbPlaceHolder::SetColliderEnabled(bool enabled) const {
    if (engine::SphereCollider* collider = PlaceCollider.Get()) collider->SetEnabled(enabled);
}

void LightBulbPlaceHolder::TweenGlow(float intensity, float seconds) const {
    engine::SpriteRenderer* glow = LampLightMeshRenderer.Get();
    if (glow == nullptr) return;
    if (const std::shared_ptr<engine::Material> own = glow->material())
        engine::TweenFloat(*own, kIntensity, intensity, seconds);
}

// Read in the middle of a tween, it gives the value reached so far.
float LightBulbPlaceHolder::Glow() const {
    engine::SpriteRenderer* glow = LampLightMeshRenderer.Get();
    if (glow == nullptr) return 0;
    const std::shared_ptr<engine::Material> own = glow->material();
    return own != nullptr ? own->GetFloat(kIntensity) : 0.0f;
}

std::optional<std::size_t> FindSocketOfDraggableLamp(const Sockets& sockets, const engine::GameObject* lamp) {
    // Without this, a null lamp would match the first socket whose DraggableLampObject is unset.
    if (lamp == nullptr) return std::nullopt;
    for (std::size_t i = 0; i < sockets.size(); ++i)
        if (sockets[i].DraggableLampObject.Get() == lamp) return i;
    return std::nullopt;
}

std::optional<std::size_t> FindSocketOfPlacedLamp(const Sockets& sockets, const engine::GameObject* lamp) {
    if (lamp == nullptr) return std::nullopt;
    for (std::size_t i = 0; i < sockets.size(); ++i)
        if (sockets[i].PlacedLampObject.Get() == lamp) return i;
    return std::nullopt;
}

// With several lamps placed, the lowest index wins.
std::optional<std::size_t> FindFirstPlacedSocket(const Sockets& sockets) {
    for (std::size_t i = 0; i < sockets.size(); ++i)
        if (sockets[i].LightBulbIsPlaced) return i;
    return std::nullopt;
}

void SetSocketCollidersEnabled(const Sockets& sockets, bool enabled) {
    for (const LightBulbPlaceHolder& socket : sockets) socket.SetColliderEnabled(enabled);
}

// Each placed socket gets the same target; with none placed, no tween starts.
void TweenPlacedGlows(const Sockets& sockets, float intensity, float seconds) {
    for (const LightBulbPlaceHolder& socket : sockets)
        if (socket.LightBulbIsPlaced) socket.TweenGlow(intensity, seconds);
}

void UpdateLampLightsState(const Sockets& sockets, int placedLampCount) {
    for (const LightBulbPlaceHolder& socket : sockets) {
        // The count decides first: at 0 even a socket still flagged as placed is hidden. After a
        // swap from socket 0 to socket 1 the count is 1, so group 1 shows and group 0 is not
        // touched.
        if (placedLampCount <= 0)
            SetShown(socket.LampLightParent, false);
        else if (socket.LightBulbIsPlaced)
            SetShown(socket.LampLightParent, true);
    }
}

}  // namespace lab::electricity_optics
