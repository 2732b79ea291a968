// Reports to the backend which device permissions (camera, notifications) the user granted,
// whenever they differ from what was last reported successfully.
#pragma once

#include "engine/core/task.h"
#include "engine/serial/json_model.h"
#include "infrastructure/http/http_request.h"
#include "infrastructure/service_locator.h"

namespace lab {

class PermissionService : public Service {
  public:
    // Compares the platform's answers with PermissionHave and reports a change. Ends with an
    // error when a permission query fails (nothing is sent or stored then).
    virtual engine::Task<> CheckPermissionChanged() = 0;
    // True when the backend accepted the report (a 2xx answer).
    virtual engine::Task<bool> SendPermission(bool cam, bool notif) = 0;
};

struct PermissionRequestMobileModel {
    bool NotificationApp = false;
    bool CameraApp = false;

    PermissionRequestMobileModel() = default;
    PermissionRequestMobileModel(bool notificationApp, bool cameraApp)
        : NotificationApp(notificationApp), CameraApp(cameraApp) {}

    static void Describe(engine::Fields<PermissionRequestMobileModel>& f) {
        f.Field("notificationApp", &PermissionRequestMobileModel::NotificationApp);
        f.Field("cameraApp", &PermissionRequestMobileModel::CameraApp);
    }
};

// POST "/users/device-permission".
class SendPermissionRequest : public HttpRequest {
  public:
    explicit SendPermissionRequest(const PermissionRequestMobileModel& body)
        : HttpRequest(body, "/users/device-permission", HttpMethod::Post) {}
};

}  // namespace lab
