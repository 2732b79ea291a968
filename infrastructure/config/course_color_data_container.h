// The built-in colours and button pictures of the courses: "color setting/color container".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/sprite.h"
#include "engine/serial/data_asset.h"
#include "engine/serial/engine_codecs.h"

namespace lab {

struct CourseColorData {
    // A course name, as the server names it ("فیزیک").
    std::string subjectName;
    std::shared_ptr<engine::Sprite> buttonSprite;
    engine::Color buttonColor;
    engine::Color headerColor;

    static void Describe(engine::Fields<CourseColorData>& f) {
        f.Field("subjectName", &CourseColorData::subjectName);
        f.Field("buttonSprite", &CourseColorData::buttonSprite);
        f.Field("buttonColor", &CourseColorData::buttonColor);
        f.Field("headerColor", &CourseColorData::headerColor);
    }
};

class CourseColorDataContainer : public engine::DataAsset {
  public:
    static constexpr std::string_view kAssetName = "color setting/color container";

    std::vector<CourseColorData> courseColorData;

    // The first entry whose subjectName equals `courseName`, or null. Points into this asset.
    const CourseColorData* GetCourseColorData(std::string_view courseName) const;

    // The built-in asset; null when the app has none.
    static std::shared_ptr<CourseColorDataContainer> Load();

    static void Describe(engine::Fields<CourseColorDataContainer>& f) {
        f.Field("courseColorData", &CourseColorDataContainer::courseColorData);
    }
};

}  // namespace lab
