// The conductivity lesson's interactivity while a soluble's container is dragged: only the objects
// listed for that soluble stay on the interactive layer ("Default"); those of the other two go on
// "Locked", which taps and pick-ups pass over. When the drag ends every list is interactive again.
//
// Rules it keeps:
// - The lists are handled in one order, sugar, then salt, then acid, so an object in two lists ends
//   on the layer the later list gives it.
// - A soluble it does not know changes nothing.
// - It listens to the scene bus while enabled.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/hubs/event_manager.h"

namespace lab::electricity_optics {

class ConducntivityModelListActivator : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> saltRelevantObjects;
    std::vector<engine::Ref<engine::GameObject>> sugarRelevantObjects;
    std::vector<engine::Ref<engine::GameObject>> HCLRelevantObjects;

    void OnEnable() override;
    void OnDisable() override;

    void OnSolubleContainerDragged(bool isDragging, framework::SolubleName solubleName);
    void ActivateProperModels(framework::SolubleName solubleName, bool isDragging);
    void ActivateSugarRelevantObjects(bool state);
    void ActivateSaltRelevantObjects(bool state);
    void ActivateHCLRelevantObjects(bool state);

    static void Describe(engine::Fields<ConducntivityModelListActivator>& f);
};

}  // namespace lab::electricity_optics
