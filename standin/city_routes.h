// The city list of the registration form: GET "/corva-configs/city/all" (public),
// [{"name":"تهران"}, ...].
#pragma once

namespace standin {

class StandInServer;

void RegisterCityRoutes(StandInServer& server);

}  // namespace standin
