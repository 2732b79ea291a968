// The default grade and the interaction-analytics uploads.
//
//   PUT  "/users/me/default-degree" (bearer): {"defaultDegree": text}, kept per user in the table
//        "defaultDegrees"; 200 {"success":true}, 400 when "defaultDegree" is not text.
//   POST "/user-interactions" (bearer): one analytics document ({"timeInMode",
//        "activeButtonPanel","countToggleArAndRotate","goalPanelData","cameraMovement",
//        "questStatusList"}), kept as sent in the table "userInteractions" (key: a running
//        number) with the user; 201 {"success":true}, 400 when the body is not a JSON object.
#pragma once

namespace standin {

class StandInServer;

inline constexpr const char* DefaultDegreesTable = "defaultDegrees";
inline constexpr const char* UserInteractionsTable = "userInteractions";

void RegisterSmallClientRoutes(StandInServer& server);

}  // namespace standin
