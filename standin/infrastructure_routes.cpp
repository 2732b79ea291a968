/*
 * Registers a health probe that answers without using server state and is open to callers who have
 * not signed in.
 */
#include "standin/infrastructure_routes.h"

#include "standin/stand_in_server.h"

namespace standin {

void RegisterInfrastructureRoutes(StandInServer& server) {
    server.Get("/health",
               [](const RouteRequest&, RouteReply& reply) {
                   reply.SetJson({{"status", "ok"}});
               },
               {.access = Access::Public});
}

}  // namespace standin
