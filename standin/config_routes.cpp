/*
 * Serves the remote configuration and stores what each device reports about its permissions. The
 * configuration comes from the store when it has rows and from the "configs" demo document
 * otherwise, and it is read again for each request, so a changed row shows in the next reply.
 */
#include "standin/config_routes.h"

#include <string>

#include "standin/demo_data.h"
#include "standin/stand_in_server.h"

namespace standin {
namespace {

// Entries as kept in the store (one row per key, in insertion order), or the defaults.
nlohmann::json ConfigEntries(StandInServer& server) {
    auto rows = server.Store().Entries(ConfigEntriesTable);
    // Stored rows replace the defaults as a whole: one row is enough to hide them all. Rows that
    // do not parse are skipped, and if none parses the list is empty, without going back to the
    // defaults.
    if (rows.empty()) return DefaultConfigEntries();
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& [key, value] : rows) {
        auto entry = nlohmann::json::parse(value, nullptr, false);
        if (!entry.is_discarded()) entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

nlohmann::json DefaultConfigEntries() {
    return DemoData("configs");
}

void RegisterConfigRoutes(StandInServer& server) {
    server.Get("/corva-configs",
               [&server](const RouteRequest&, RouteReply& reply) {
                   nlohmann::json configs = ConfigEntries(server);
                   // Counted before the list is moved into the reply, since a moved-from list no
                   // longer has its entries.
                   const auto total = static_cast<int>(configs.size());
                   reply.SetJson(
                       {{"success", true},
                        {"data",
                         {{"configs", std::move(configs)}, {"total", total}, {"limit", 50}, {"offset", 0}}}});
               },
               {.access = Access::Public});

    server.Post("/users/device-permission", [&server](const RouteRequest& request, RouteReply& reply) {
        const auto& body = request.json;
        if (!body.is_object() || !body.contains("notificationApp") || !body.contains("cameraApp") ||
            !body["notificationApp"].is_boolean() || !body["cameraApp"].is_boolean()) {
            reply.SetMessage(400, "notificationApp and cameraApp must be true or false");
            return;
        }
        // Built from the two checked members, so anything else in the body is not stored.
        server.Store().PutJson(
            DevicePermissionsTable, request.subject,
            {{"notificationApp", body["notificationApp"]}, {"cameraApp", body["cameraApp"]}});
        reply.SetJson({{"success", true}});
    });
}

}  // namespace standin
