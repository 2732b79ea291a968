// The build number of this build, set when the build is made: the built-in data asset
// "ForceUpdateConfig".
#pragma once

#include <memory>
#include <string_view>

#include "engine/serial/data_asset.h"

namespace lab {

class ForceUpdateConfig : public engine::DataAsset {
  public:
    static constexpr std::string_view kAssetName = "ForceUpdateConfig";

    int Minimum = 0;

    // The built-in asset; null when the app has none. Throws engine::DocumentError for a malformed
    // file.
    static std::shared_ptr<ForceUpdateConfig> Load();

    static void Describe(engine::Fields<ForceUpdateConfig>& f) {
        f.Field("Minimum", &ForceUpdateConfig::Minimum);
    }
};

}  // namespace lab
