// Remote configuration and the device-permission report.
//
//   GET  "/corva-configs" (public): {"success":true,"data":{"configs":[...],"total","limit","offset"}}
//        with the entries the clients read: "minimumBundleVersion", "forceUpdateText",
//        "downloadLink", "video", "exynosVideoPlayer". A test changes the list through the
//        store (table "configs", ConfigEntriesTable), or scripts the route.
//   POST "/users/device-permission" (bearer): {"notificationApp":bool,"cameraApp":bool}, kept per
//        user in the table "devicePermissions"; 200 {"success":true}, 400 when a member is not a
//        bool.
#pragma once

#include <nlohmann/json.hpp>

namespace standin {

class StandInServer;

inline constexpr const char* ConfigEntriesTable = "configs";
inline constexpr const char* DevicePermissionsTable = "devicePermissions";

// The entries served when the store holds none of its own.
nlohmann::json DefaultConfigEntries();

void RegisterConfigRoutes(StandInServer& server);

}  // namespace standin
