// The course colours of the consumer experiment cards: the built-in data asset "ColorData".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/serial/data_asset.h"
#include "engine/serial/engine_codecs.h"

namespace engine {
class TypeRegistry;
}

namespace lab {

struct DataColor {
    // A course name, as the server names it.
    std::string nameData;
    engine::Color color;

    static void Describe(engine::Fields<DataColor>& f) {
        f.Field("nameData", &DataColor::nameData);
        f.Field("color", &DataColor::color);
    }
};

class ColorData : public engine::DataAsset {
  public:
    static constexpr std::string_view kAssetName = "ColorData";

    std::vector<DataColor> dataColor;

    static void Describe(engine::Fields<ColorData>& f) { f.Field("dataColor", &ColorData::dataColor); }
};

void RegisterResourceDataTypes(engine::TypeRegistry& registry);

}  // namespace lab
