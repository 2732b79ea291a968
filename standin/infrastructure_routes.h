// Routes every client relies on before any feature: the reachability probe.
#pragma once

namespace standin {

class StandInServer;

// GET and HEAD "/health", public: 200 {"status":"ok"}.
void RegisterInfrastructureRoutes(StandInServer& server);

}  // namespace standin
