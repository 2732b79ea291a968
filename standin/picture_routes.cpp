/*
 * Serves one small PNG, built into the program, under a fixed list of names on a public route. The
 * handler checks the name against the list and answers 404 for an unlisted one.
 */
#include "standin/picture_routes.h"

#include <algorithm>

#include "standin/stand_in_server.h"

namespace standin {

const std::vector<std::string>& PictureNames() {
    static const std::vector<std::string> names = {"badge.png",  "avatar.png", "experiment.png",
                                                   "closet.png", "world.png",  "course.png"};
    return names;
}

// The array is static, so the returned view stays valid after the call.
std::string_view PicturePng() {
    static constexpr char bytes[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02"
        "\x08\x06\x00\x00\x00\x9d\x74\x66\x1a\x00\x00\x00\x18\x49\x44\x41\x54\x78\xda\x63\x90\xeb\x78\xfa"
        "\x1f\x04\xbe\x38\x9b\xfd\x67\x00\x82\xff\x30\x0c\x00\xbc\x68\x0b\xf0\xa2\x7f\xb5\x0a\x00\x00\x00"
        "\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    // The length is given explicitly because the data contains zero bytes, at which a plain C
    // string would end. The subtracted 1 is the terminator that the literal adds.
    return {bytes, sizeof(bytes) - 1};
}

void RegisterPictureRoutes(StandInServer& server) {
    server.Get("/pictures/{name}",
               [](const RouteRequest& request, RouteReply& reply) {
                   const auto& names = PictureNames();
                   if (std::find(names.begin(), names.end(), request.PathParam("name")) == names.end()) {
                       reply.SetMessage(404, "picture not found");
                       return;
                   }
                   reply.SetBytes(std::string(PicturePng()), "image/png");
               },
               {.access = Access::Public});
}

}  // namespace standin
