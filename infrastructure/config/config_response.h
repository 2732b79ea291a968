// The wire form of the remote configuration list, GET "/corva-configs".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/serial/json_model.h"

namespace lab {

// One configuration entry. ConfigData is any JSON value; callers read it into their own models.
struct ConfigDto {
    std::string Id;
    std::string ConfigKey;
    std::string ConfigName;
    std::string Description;
    engine::Json ConfigData;
    std::string ForceUpdateText;
    std::vector<std::string> ForceUpdateOption;
    std::string Version;
    std::vector<std::string> Tags;
    std::string Category;
    bool IsActive = false;
    std::string CreatedBy;
    std::string UpdatedBy;
    // ISO 8601 text as the server sends it.
    std::string CreatedAt;
    std::string UpdatedAt;

    static void Describe(engine::Fields<ConfigDto>& f) {
        f.Field("id", &ConfigDto::Id);
        f.Field("configKey", &ConfigDto::ConfigKey);
        f.Field("configName", &ConfigDto::ConfigName);
        f.Field("description", &ConfigDto::Description);
        f.Field("configData", &ConfigDto::ConfigData);
        f.Field("forceUpdateText", &ConfigDto::ForceUpdateText);
        f.Field("forceUpdateOption", &ConfigDto::ForceUpdateOption);
        f.Field("version", &ConfigDto::Version);
        f.Field("tags", &ConfigDto::Tags);
        f.Field("category", &ConfigDto::Category);
        f.Field("isActive", &ConfigDto::IsActive);
        f.Field("createdBy", &ConfigDto::CreatedBy);
        f.Field("updatedBy", &ConfigDto::UpdatedBy);
        f.Field("createdAt", &ConfigDto::CreatedAt);
        f.Field("updatedAt", &ConfigDto::UpdatedAt);
    }
};

struct DataDto {
    // Null when the answer has no "configs".
    std::optional<std::vector<ConfigDto>> Configs;
    int Total = 0;
    int Limit = 0;
    int Offset = 0;

    static void Describe(engine::Fields<DataDto>& f) {
        f.Field("configs", &DataDto::Configs);
        f.Field("total", &DataDto::Total);
        f.Field("limit", &DataDto::Limit);
        f.Field("offset", &DataDto::Offset);
    }
};

struct ConfigResponse {
    bool Success = false;
    // Null when the answer has no "data" (an error body, for instance).
    std::shared_ptr<DataDto> Data;

    static void Describe(engine::Fields<ConfigResponse>& f) {
        f.Field("success", &ConfigResponse::Success);
        f.Field("data", &ConfigResponse::Data);
    }
};

}  // namespace lab
