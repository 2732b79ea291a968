// Pictures the backend's records name by URL (badges, avatars, experiment previews, study-closet
// items, worlds): GET "/pictures/{name}" answers a small PNG for a known name and 404 otherwise.
// Public, as picture hosts are: the app fetches them with a plain GET and no token.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace standin {

class StandInServer;

void RegisterPictureRoutes(StandInServer& server);

// The names "/pictures/{name}" serves.
const std::vector<std::string>& PictureNames();
// The bytes served for every known name: a 3 by 2 RGBA PNG (top row blue, white, red; bottom row black).
std::string_view PicturePng();

}  // namespace standin
