// What stays of the placeholders now that both editions have their menu scenes: the way back from
// a content scene to the edition's menu, and the sample experiment's content key.
#pragma once

#include "engine/core/component.h"
#include "engine/serial/json_model.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace lab {

// The content key of the sample experiment under content/.
inline constexpr const char* kSampleExperimentKey = "PlaceholderExperiment";

// Lets content scenes go back to the edition's menu scene, from a button or the back key.
class PlaceholderNavigator : public engine::Component {
  public:
    void Update() override;
    void BackToStart();
    static void Describe(engine::Fields<PlaceholderNavigator>& f);
};

void RegisterPlaceholderTypes(engine::TypeRegistry& registry);

}  // namespace lab
