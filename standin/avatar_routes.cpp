/*
 * Offers the avatars of the "avatars" demo document by gender and records which one a user picked.
 * The picture URLs are built from the server's own base URL when the list is asked for, and the
 * choice is checked against the same document before it is stored under the token's subject.
 */
#include "standin/avatar_routes.h"

#include <string>
#include <string_view>

#include "standin/demo_data.h"
#include "standin/stand_in_server.h"

namespace standin {
void RegisterAvatarRoutes(StandInServer& server) {
    server.Get("/avatar", [&server](const RouteRequest& request, RouteReply& reply) {
        const std::string gender = request.Query("gender").value_or("");
        nlohmann::json avatars = nlohmann::json::array();
        for (const auto& avatar : DemoData("avatars")) {
            // A missing query parameter becomes "", so it matches only entries that have no gender
            // or an empty one.
            if (gender != avatar.value("gender", "")) continue;
            const std::string id = avatar.value("id", "");
            avatars.push_back({{"id", id},
                               {"gender", gender},
                               {"imageUrl", server.BaseUrl() + "/pictures/avatar.png?id=" + id}});
        }
        reply.SetJson(avatars);
    });

    server.Post("/avatar", [&server](const RouteRequest& request, RouteReply& reply) {
        const auto& body = request.json;
        if (!body.is_object() || !body.contains("avatarId") || !body["avatarId"].is_string()) {
            reply.SetMessage(400, "avatarId is required");
            return;
        }
        const std::string id = body["avatarId"].get<std::string>();
        bool known = false;
        for (const auto& avatar : DemoData("avatars")) known = known || avatar.value("id", "") == id;
        if (!known) {
            reply.SetMessage(404, "no such avatar");
            return;
        }
        // Kept as plain text, not JSON, so it is to be read back with Get.
        server.Store().Put(ChosenAvatarsTable, request.subject, id);
        reply.SetJson({{"success", true}});
    });
}

}  // namespace standin
