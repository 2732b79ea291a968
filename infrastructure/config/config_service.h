// Remote configuration: the backend's list of configuration entries, fetched once per process
// and looked up by key. Keys the clients read: "minimumBundleVersion", "forceUpdateText",
// "downloadLink", "video", "exynosVideoPlayer".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "engine/serial/json_model.h"
#include "infrastructure/service_locator.h"

namespace lab {

// What callers get for one entry: `config` is the JSON text of its configData, which the caller
// parses into its own model.
struct ConfigModel {
    std::string name;
    std::string key;
    std::string config;

    static void Describe(engine::Fields<ConfigModel>& f) {
        f.Field("name", &ConfigModel::name);
        f.Field("key", &ConfigModel::key);
        f.Field("config", &ConfigModel::config);
    }
};

class ConfigService : public Service {
  public:
    // The entry whose key equals `key` exactly (case-sensitive), or null: no such entry, no
    // answer yet, or an entry without configData. The call that reads a kept answer first ends
    // with an error when that answer has no list; later calls give null for it.
    virtual engine::Task<std::shared_ptr<ConfigModel>> GetConfig(std::string key) = 0;
    // Every entry in the server's order, or nullopt when no answer came. Ends with an error when
    // the stored answer has no list or an entry has no configData.
    virtual engine::Task<std::optional<std::vector<ConfigModel>>> GetConfigs() = 0;
};

}  // namespace lab
