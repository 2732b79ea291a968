/*
 * Ties each built-in data-asset class to the name that documents use for it. Changing a string
 * here would cut off the documents that still carry the old name.
 */
#include "infrastructure/config/register_config_types.h"

#include "engine/serial/type_registry.h"
#include "infrastructure/config/all_experiment_container.h"
#include "infrastructure/config/course_color_data_container.h"
#include "infrastructure/config/lesson_container.h"

namespace lab {

void RegisterConfigTypes(engine::TypeRegistry& registry) {
    registry.RegisterAsset<LessonContainer>("LessonContainer");
    registry.RegisterAsset<CourseColorDataContainer>("CourseColorDataContainer");
    registry.RegisterAsset<ExperimentsContainer>("ExperimentsContainer");
    registry.RegisterAsset<AllExperimentContainer>("AllExperimentContainer");
}

}  // namespace lab
