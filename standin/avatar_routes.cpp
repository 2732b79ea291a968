#include "standin/avatar_routes.h"

#include <string>
#include <string_view>

#include "standin/stand_in_server.h"

namespace standin {
namespace {

struct AvatarEntry {
    const char* id;
    const char* gender;
};

constexpr AvatarEntry kAvatars[] = {
    {"avatar-m1", "male"},   {"avatar-m2", "male"},   {"avatar-m3", "male"},
    {"avatar-f1", "female"}, {"avatar-f2", "female"}, {"avatar-f3", "female"},
};

}  // namespace

void RegisterAvatarRoutes(StandInServer& server) {
    server.Get("/avatar", [&server](const RouteRequest& request, RouteReply& reply) {
        const std::string gender = request.Query("gender").value_or("");
        nlohmann::json avatars = nlohmann::json::array();
        for (const AvatarEntry& avatar : kAvatars) {
            if (gender != avatar.gender) continue;
            avatars.push_back({{"id", avatar.id},
                               {"gender", avatar.gender},
                               {"imageUrl", server.BaseUrl() + "/pictures/avatar.png?id=" + avatar.id}});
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
        for (const AvatarEntry& avatar : kAvatars) known = known || id == avatar.id;
        if (!known) {
            reply.SetMessage(404, "no such avatar");
            return;
        }
        server.Store().Put(ChosenAvatarsTable, request.subject, id);
        reply.SetJson({{"success", true}});
    });
}

}  // namespace standin
