// An electroscope built in code for the tests and the benchmark: the sensor disk one unit above
// the electroscope's origin, the top-plate box around it, a blade at the origin carrying its slot
// box, and electron and hole templates whose electron has a displaced-look child "Look". Rods are
// plain objects, with a small box collider or none.
#pragma once

#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/json_model.h"
#include "experiments/electricity_optics/electroscope_electrons.h"

namespace lab::electricity_optics::testing {

inline std::shared_ptr<engine::Template> ObjectTemplate(const std::string& name, bool withLook) {
    engine::Json root = {{"name", name}, {"components", engine::Json::array()}};
    if (withLook)
        root["children"] = engine::Json::array({{{"name", "Look"}, {"components", engine::Json::array()}}});
    return std::make_shared<engine::Template>(engine::Json{{"objects", engine::Json::array({root})}});
}

struct ElectroscopeParts {
    engine::GameObject* root = nullptr;
    engine::Transform* sensor = nullptr;
    engine::Transform* blade = nullptr;
};

// `T` is one of the two electroscopes. The object is left inactive so that a test may change the
// settings before it starts; Activate it to start.
template <class T>
T& BuildElectroscope(ElectroscopeParts& parts, int waypointCount = 0) {
    auto& root = engine::GameObject::Create("Electroscope");
    root.SetActive(false);
    auto& disk = engine::GameObject::Create("Sensor", root);
    disk.transform().SetLocalPosition({0, 1, 0});
    auto& plate = engine::GameObject::Create("TopPlate", root);
    plate.transform().SetLocalPosition({0, 1, 0});
    auto& plateBox = plate.AddComponent<engine::BoxCollider>();
    plateBox.SetSize({0.8f, 0.05f, 0.8f});
    auto& blade = engine::GameObject::Create("Blade", root);
    auto& bladeSlots = engine::GameObject::Create("BladeSlots", blade);
    bladeSlots.transform().SetLocalPosition({0, -0.25f, 0});
    auto& bladeBox = bladeSlots.AddComponent<engine::BoxCollider>();
    bladeBox.SetSize({0.05f, 0.5f, 0.1f});
    // As in the scenes: the slot boxes only hold slots, they take no part in physics.
    plateBox.SetEnabled(false);
    bladeBox.SetEnabled(false);

    T& scope = root.AddComponent<T>();
    scope.sensor = &disk.transform();
    scope.objectToRotate = &blade.transform();
    scope.topPlateBounds = &plateBox;
    scope.bottomBladeBounds = &bladeBox;
    scope.electronTemplate = ObjectTemplate("Electron", true);
    for (int i = 0; i < waypointCount; ++i) {
        auto& point = engine::GameObject::Create("Waypoint", root);
        point.transform().SetLocalPosition(
            {0.02f * static_cast<float>(i % 2),
             0.2f + 0.6f * static_cast<float>(i + 1) / static_cast<float>(waypointCount + 1), 0});
        scope.waypoints.emplace_back(&point.transform());
    }
    parts = {&root, &disk.transform(), &blade.transform()};
    return scope;
}

// A rod at `position`, with a box collider of 0.1 on a side unless `bare`.
inline engine::Transform& Rod(const std::string& name, engine::Vector3 position, bool bare = false) {
    auto& rod = engine::GameObject::Create(name);
    rod.transform().SetPosition(position);
    if (!bare) rod.AddComponent<engine::BoxCollider>().SetSize({0.1f, 0.1f, 0.1f});
    return rod.transform();
}

inline MoverSettings Mover(engine::Transform& rod, float sign) {
    MoverSettings mover;
    mover.moverTransform = &rod;
    mover.chargeSign = sign;
    return mover;
}

}  // namespace lab::electricity_optics::testing
