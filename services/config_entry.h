// Reading a remote-configuration entry into a client's own model: the entry's config text is
// JSON of the model's shape.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/task.h"
#include "engine/serial/json_model.h"
#include "infrastructure/config/config_service.h"

namespace lab {

// Nullopt when the configuration has no such entry (or none could be fetched); throws
// engine::JsonParseError when its text is not of the model's shape.
template <class TModel>
engine::Task<std::optional<TModel>> ReadConfigEntry(std::shared_ptr<ConfigService> configService,
                                                    std::string key) {
    if (!configService) throw std::logic_error("no ConfigService to read \"" + key + "\" from");
    std::shared_ptr<ConfigModel> entry = co_await configService->GetConfig(key);
    if (!entry) co_return std::nullopt;
    co_return engine::JsonModel::Parse<TModel>(entry->config);
}

// As ReadConfigEntry, and a missing entry is an error.
template <class TModel>
engine::Task<TModel> RequireConfigEntry(std::shared_ptr<ConfigService> configService, std::string key) {
    std::optional<TModel> model = co_await ReadConfigEntry<TModel>(std::move(configService), key);
    if (!model) throw std::runtime_error("the remote configuration has no \"" + key + "\" entry");
    co_return std::move(*model);
}

}  // namespace lab
