// The built-in lesson catalogue, per school grade: "Expriments/lessons/lesson container".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/serial/data_asset.h"

namespace lab {

struct LessonData {
    int index = 0;
    // Shown on the lesson button.
    std::string lessonText;
    std::string lessonCode;
    std::shared_ptr<engine::Sprite> lessonButtonSprite;

    static void Describe(engine::Fields<LessonData>& f) {
        f.Field("index", &LessonData::index);
        f.Field("lessonText", &LessonData::lessonText);
        f.Field("lessonCode", &LessonData::lessonCode);
        f.Field("lessonButtonSprite", &LessonData::lessonButtonSprite);
    }
};

struct DegreeLessonData {
    // A school grade, as the profile names it ("هفتم").
    std::string Degree;
    std::vector<LessonData> LessonDatas;

    static void Describe(engine::Fields<DegreeLessonData>& f) {
        f.Field("Degree", &DegreeLessonData::Degree);
        f.Field("LessonDatas", &DegreeLessonData::LessonDatas);
    }
};

class LessonContainer : public engine::DataAsset {
  public:
    static constexpr std::string_view kAssetName = "Expriments/lessons/lesson container";

    std::vector<DegreeLessonData> degreeLessons;

    // The lessonText of the lesson `lessonCode` in the grade `degree` (exact comparisons); nullopt
    // when the grade or the lesson is not there.
    std::optional<std::string> FindCourseTitle(std::string_view degree, std::string_view lessonCode) const;

    // The built-in asset; null when the app has none.
    static std::shared_ptr<LessonContainer> Load();

    static void Describe(engine::Fields<LessonContainer>& f) {
        f.Field("degreeLessons", &LessonContainer::degreeLessons);
    }
};

}  // namespace lab
