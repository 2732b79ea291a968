// Runtime permissions and the application-settings page.
//
// Rules it keeps:
// - Queries go to injectable providers; headless, every permission is not granted and
//   notifications are off until a provider or a test says otherwise.
// - A query can fail: the provider returns an empty optional (or throws, which is logged), and the
//   caller gets an empty optional, never a guessed false.
// - A permission request stays pending until it is resolved (by a test, the driver or a platform
//   port); granting it also makes later queries of that permission answer true.
// - Opening the settings page is recorded with the intent a phone would get.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class PermissionRequestOutcome { Granted, Denied, Dismissed };

struct ApplicationSettingsRequest {
    std::string action;
    std::string data;
};

class Permissions {
  public:
    static constexpr std::string_view Camera = "android.permission.CAMERA";
    static constexpr std::string_view SettingsAction = "android.settings.APPLICATION_DETAILS_SETTINGS";

    using Query = std::function<std::optional<bool>()>;
    struct RequestCallbacks {
        std::function<void(const std::string& permission)> granted;
        std::function<void(const std::string& permission)> denied;
        std::function<void(const std::string& permission)> dismissed;
    };

    // Empty when the query failed.
    static std::optional<bool> HasUserAuthorizedPermission(std::string_view permission);
    static std::optional<bool> AreNotificationsEnabled();

    static void SetPermissionQuery(std::string_view permission, Query query);
    static void SetGranted(std::string_view permission, bool granted);
    static void SetNotificationsQuery(Query query);
    static void SetNotificationsEnabled(bool enabled);

    static void RequestUserPermission(std::string_view permission, RequestCallbacks callbacks);
    static bool HasPendingRequest();
    // The permission of the oldest pending request; empty when none is pending.
    static std::string pendingRequestPermission();
    // Resolves the oldest pending request; false when none is pending.
    static bool ResolvePendingRequest(PermissionRequestOutcome outcome);

    // Records a request for this application's details page ("package:" + Application::identifier()).
    static void OpenApplicationSettings();
    static int applicationSettingsOpenCount();
    static std::optional<ApplicationSettingsRequest> lastApplicationSettingsRequest();
};

}  // namespace engine
