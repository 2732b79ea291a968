#include "standin/city_routes.h"

#include "standin/stand_in_server.h"

namespace standin {

void RegisterCityRoutes(StandInServer& server) {
    server.Get("/corva-configs/city/all",
               [](const RouteRequest&, RouteReply& reply) {
                   nlohmann::json cities = nlohmann::json::array();
                   for (const char* name : {"تهران", "مشهد", "اصفهان", "شیراز", "تبریز", "کرج"})
                       cities.push_back({{"name", name}});
                   reply.SetJson(cities);
               },
               {.access = Access::Public});
}

}  // namespace standin
