/*
 * Serves the "cities" demo document unchanged and without a token, as someone still registering
 * has none.
 */
#include "standin/city_routes.h"

#include "standin/demo_data.h"
#include "standin/stand_in_server.h"

namespace standin {

void RegisterCityRoutes(StandInServer& server) {
    server.Get("/corva-configs/city/all",
               [](const RouteRequest&, RouteReply& reply) { reply.SetJson(DemoData("cities")); },
               {.access = Access::Public});
}

}  // namespace standin
