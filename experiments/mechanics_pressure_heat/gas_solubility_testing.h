// Small fixtures the gas-solubility tests share: object templates built in code, and a seeder that
// gives every generator made after it a fixed seed.
#pragma once

#include <memory>
#include <string>

#include "engine/math/random.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/json_model.h"

namespace lab::mechanics_pressure_heat::testing {

// A root named `name` whose child "Body" carries a MeshRenderer with `materialPath` (none when empty),
// plus the components listed in `rootComponents` (a JSON array text).
inline std::shared_ptr<engine::Template> BodyTemplate(const std::string& name,
                                                      const std::string& materialPath = "",
                                                      const std::string& rootComponents = "[]") {
    engine::Json renderer = {{"type", "MeshRenderer"}};
    if (!materialPath.empty())
        renderer["fields"] = {{"sharedMaterials", engine::Json::array({materialPath})}};
    engine::Json body = {{"name", "Body"}, {"components", engine::Json::array({renderer})}};
    engine::Json root = {{"name", name},
                         {"components", engine::Json::parse(rootComponents)},
                         {"children", engine::Json::array({body})}};
    return std::make_shared<engine::Template>(engine::Json{{"objects", engine::Json::array({root})}});
}

// Seeds 1, 2, 3, ... for the generators made from now on.
inline void CountingSeeds() {
    engine::RandomGenerator::SetSeedSource([next = 1]() mutable { return next++; });
}

}  // namespace lab::mechanics_pressure_heat::testing
