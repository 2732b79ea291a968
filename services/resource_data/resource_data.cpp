/*
 * Loads the colour list once, then answers lookups from memory with tasks that are already
 * complete. The scan runs from the front, so the first of two equal names wins.
 */
#include "services/resource_data/resource_data.h"

#include "engine/core/log.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"

namespace lab {

ResourceData::ResourceData() {
    engine::Log::Info("ResourceData");
    // Comes before the load so that the asset's types are known when it is read, whether or not
    // the app-wide registration has run.
    RegisterResourceDataTypes(engine::TypeRegistry::Get());
    ColorDatas = engine::Resources::Load<ColorData>(ColorData::kAssetName);
}

engine::Task<DataColor> ResourceData::GetColorTextCourse(std::string courseName) {
    if (ColorDatas) {
        for (const DataColor& entry : ColorDatas->dataColor) {
            if (entry.nameData == courseName) return engine::Task<DataColor>::FromResult(entry);
        }
    }
    return engine::Task<DataColor>::FromResult(DataColor{});
}

}  // namespace lab
