/*
 * Registers two bearer-protected JSON routes whose handlers check the shape of the parsed body and
 * then write to the server's store together with the caller's subject.
 */
#include "standin/small_client_routes.h"

#include <string>

#include "standin/stand_in_server.h"

namespace standin {

void RegisterSmallClientRoutes(StandInServer& server) {
    server.Put("/users/me/default-degree", [&server](const RouteRequest& request, RouteReply& reply) {
        const auto& body = request.json;
        // An empty request body leaves json null, so is_object() has to come first; the key is
        // only read once the body is known to be an object that has it.
        if (!body.is_object() || !body.contains("defaultDegree") || !body["defaultDegree"].is_string()) {
            reply.SetMessage(400, "defaultDegree must be text");
            return;
        }
        server.Store().Put(DefaultDegreesTable, request.subject, body["defaultDegree"].get<std::string>());
        reply.SetJson({{"success", true}});
    });

    server.Post("/user-interactions", [&server](const RouteRequest& request, RouteReply& reply) {
        if (!request.json.is_object()) {
            reply.SetMessage(400, "an interaction record is a JSON object");
            return;
        }
        // Handlers share one lock, so no other handler runs between taking the number and writing
        // under it.
        const auto number = server.Store().NextNumber(UserInteractionsTable);
        server.Store().PutJson(UserInteractionsTable, std::to_string(number),
                               {{"userId", request.subject}, {"record", request.json}});
        reply.SetJson({{"success", true}}, 201);
    });
}

}  // namespace standin
