/*
 * Serves a fixed list of video names over one public route, with the same generated bytes for each
 * known name and a 404 for the rest.
 */
#include "standin/media_routes.h"

#include <algorithm>
#include <chrono>

#include "standin/stand_in_server.h"

namespace standin {

const std::vector<std::string>& MediaNames() {
    static const std::vector<std::string> names = {"intro.mp4", "closet.mp4", "lesson"};
    return names;
}

std::string MediaBytes() {
    std::string bytes(256 * 1024, '\0');
    // A repeating pattern with values from 0 to 250: byte 8 is 248 and byte 9 is 279 % 251 = 28.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
    return bytes;
}

void RegisterMediaRoutes(StandInServer& server) {
    server.Get("/media/{name}",
               [](const RouteRequest& request, RouteReply& reply) {
                   const auto& names = MediaNames();
                   if (std::find(names.begin(), names.end(), request.PathParam("name")) == names.end()) {
                       reply.SetMessage(404, "video not found");
                       return;
                   }
                   reply.SetBytes(MediaBytes(), "video/mp4");
                   // The 256 KiB body goes out as eight pieces of 32 KiB.
                   reply.pacing = {32 * 1024, std::chrono::milliseconds(10)};
               },
               {.access = Access::Public, .body = BodyKind::Raw});
}

}  // namespace standin
