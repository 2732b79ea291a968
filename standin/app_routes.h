// Every route of the app's backend, gathered in one call so the in-process test server and
// `lab-standin` serve the same thing. Each feature keeps its routes in a file of its own with a
// `Register...Routes(StandInServer&)` function, and adds one line to RegisterAppRoutes.
#pragma once

namespace standin {

class StandInServer;

void RegisterAppRoutes(StandInServer& server);

}  // namespace standin
