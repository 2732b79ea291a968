/*
 * Registers the colour entry as a model and the list of entries as an asset.
 */
#include "services/resource_data/color_data.h"

#include "engine/serial/type_registry.h"

namespace lab {

void RegisterResourceDataTypes(engine::TypeRegistry& registry) {
    registry.RegisterModel<DataColor>("DataColor");
    // An asset file gives this same name as its "type".
    registry.RegisterAsset<ColorData>("ColorData");
}

}  // namespace lab
