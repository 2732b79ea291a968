// Remote-configuration lists for the client tests: the stand-in's own entries, changed per test.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "standin/config_routes.h"
#include "standin/stand_in_server.h"

namespace lab::testing {

// The stand-in's entries with `key`'s configData replaced (or the entry dropped when `data` is
// discarded).
inline nlohmann::json EntriesWith(const std::string& key, const nlohmann::json& data) {
    nlohmann::json entries = nlohmann::json::array();
    for (nlohmann::json entry : standin::DefaultConfigEntries()) {
        if (entry["configKey"] == key) {
            if (data.is_discarded()) continue;
            entry["configData"] = data;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

inline void ServeConfigEntries(standin::StandInServer& server, const nlohmann::json& entries) {
    server.ClearScripts();
    server.Script("GET", "/corva-configs",
                  standin::ScriptedReply::Json(200, {{"success", true}, {"data", {{"configs", entries}}}}));
}

inline nlohmann::json Dropped() {
    return nlohmann::json(nlohmann::json::value_t::discarded);
}

}  // namespace lab::testing
