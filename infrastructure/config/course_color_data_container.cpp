/*
 * Loads the course colour asset and finds an entry by its exact course name, scanning in list
 * order.
 */
#include "infrastructure/config/course_color_data_container.h"

#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/config/register_config_types.h"

namespace lab {

const CourseColorData* CourseColorDataContainer::GetCourseColorData(std::string_view courseName) const {
    for (const CourseColorData& entry : courseColorData) {
        if (entry.subjectName == courseName) return &entry;
    }
    return nullptr;
}

std::shared_ptr<CourseColorDataContainer> CourseColorDataContainer::Load() {
    // Registered before loading, so the asset's type is known when its document is read.
    RegisterConfigTypes(engine::TypeRegistry::Get());
    return engine::Resources::Load<CourseColorDataContainer>(kAssetName);
}

}  // namespace lab
