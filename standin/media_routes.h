// Videos the backend's records name by URL: GET "/media/{name}" answers the bytes of a known video
// in paced chunks (so a client's download progress can be watched, and a download aborted half-way)
// and 404 otherwise. Public, as media hosts are: the app fetches them with a plain GET and no token.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace standin {

class StandInServer;

void RegisterMediaRoutes(StandInServer& server);

// The names "/media/{name}" serves.
const std::vector<std::string>& MediaNames();
// The bytes served for every known name (the app's simulated player does not decode them).
std::string MediaBytes();

}  // namespace standin
