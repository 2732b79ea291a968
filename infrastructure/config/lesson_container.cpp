/*
 * Loads the lesson catalogue and resolves a grade and lesson code to a title, in two nested linear
 * scans.
 */
#include "infrastructure/config/lesson_container.h"

#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/config/register_config_types.h"

namespace lab {

std::optional<std::string> LessonContainer::FindCourseTitle(std::string_view degree,
                                                            std::string_view lessonCode) const {
    for (const DegreeLessonData& grade : degreeLessons) {
        if (grade.Degree != degree) continue;
        for (const LessonData& lesson : grade.LessonDatas) {
            if (lesson.lessonCode == lessonCode) return lesson.lessonText;
        }
        // The first entry with a matching grade decides: a second entry for the same grade would
        // not be searched, even if it held the code.
        return std::nullopt;
    }
    return std::nullopt;
}

std::shared_ptr<LessonContainer> LessonContainer::Load() {
    RegisterConfigTypes(engine::TypeRegistry::Get());
    return engine::Resources::Load<LessonContainer>(kAssetName);
}

}  // namespace lab
