// Pieces of the rubbing lessons' controller tests: a rod as the lessons list it and a light (a
// highlighter over an inactive glow object the test can look at).
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/render/particle_system.h"
#include "experiment_framework/flags/highlighter.h"
#include "experiments/electricity_optics/cylinder_data.h"

namespace lab::electricity_optics::testing {

// A rod with its drag component, an inactive charge effect and a tap component that starts
// untappable, under `parent` at `at`.
inline CylinderData MakeRod(const std::string& name, bool glass, engine::Transform* parent = nullptr,
                            engine::Vector3 at = {}) {
    auto& rod = engine::GameObject::Create(name, parent);
    rod.transform().SetLocalPosition(at);
    auto& particle = engine::GameObject::Create("Charge", rod).AddComponent<engine::ParticleSystem>();
    particle.gameObject().SetActive(false);
    CylinderData data;
    data.CylinderDraggable = &rod.AddComponent<framework::Draggable>();
    data.ChargeParticle = &particle;
    data.ClickableObject = &rod.AddComponent<framework::ClickableObject>();
    data.ClickableObject->isUnclickable = true;
    data.IsGlass = glass;
    return data;
}

// `light` is set to the glow object the highlighter shows.
inline framework::Object3DHighlighter& MakeLight(const std::string& name, engine::GameObject*& light) {
    light = &engine::GameObject::Create(name + "Glow");
    light->SetActive(false);
    auto& highlight = engine::GameObject::Create(name).AddComponent<framework::Object3DHighlighter>();
    highlight.highlightedObjects = {light};
    return highlight;
}

}  // namespace lab::electricity_optics::testing
