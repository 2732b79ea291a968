// Boards for the circuit tests: a lamp socket as the scenes build it (marker, placed model and
// light group hidden, the loose lamp with its drag component, a glow sprite on its own material, a
// sphere-shaped drop volume), and the loose items students drag.
#pragma once

#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/material.h"
#include "engine/render/sprite_renderer.h"
#include "experiment_framework/interaction/draggable.h"
#include "experiments/electricity_optics/light_bulb_place_holder.h"

namespace lab::electricity_optics::testing {

inline engine::GameObject& Hidden(const std::string& name) {
    auto& object = engine::GameObject::Create(name);
    object.SetActive(false);
    return object;
}

// A loose item with the drag component the controllers drop.
inline engine::GameObject& Loose(const std::string& name) {
    auto& object = engine::GameObject::Create(name);
    object.AddComponent<framework::Draggable>();
    return object;
}

inline LightBulbPlaceHolder Socket(const std::string& name, float ohms = 0) {
    LightBulbPlaceHolder socket;
    socket.ParticleObject = &Hidden(name + "Marker");
    socket.PlacedLampObject = &Hidden(name + "Placed");
    socket.DraggableLampObject = &Loose(name + "Lamp");
    auto& light = Hidden(name + "Light");
    socket.LampLightParent = &light;
    auto& glow = engine::GameObject::Create(name + "Glow", light).AddComponent<engine::SpriteRenderer>();
    glow.SetSharedMaterial(std::make_shared<engine::Material>());
    socket.LampLightMeshRenderer = &glow;
    auto& volume = engine::GameObject::Create(name + "Volume").AddComponent<engine::SphereCollider>();
    volume.SetIsTrigger(true);
    socket.PlaceCollider = &volume;
    socket.LampResistence = ohms;
    return socket;
}

inline bool Shown(const engine::Ref<engine::GameObject>& object) {
    return object && object->activeSelf();
}

}  // namespace lab::electricity_optics::testing
