// The permission report over the pipeline and the data store. The last reported permissions
// live in the persistent field PermissionHave: "cameraApp" when the camera was granted,
// "notificationApp" when notifications were enabled.
//
// Build it with std::make_shared: a report in flight keeps the service alive.
#pragma once

#include <memory>

#include "infrastructure/config/permission_service.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"

namespace lab {

class PermissionServiceAndroid : public PermissionService,
                                 public std::enable_shared_from_this<PermissionServiceAndroid> {
  public:
    static constexpr const char* kCameraApp = "cameraApp";
    static constexpr const char* kNotificationApp = "notificationApp";

    PermissionServiceAndroid(std::shared_ptr<IDataManager> dataManager,
                             std::shared_ptr<IHttpRequestHandler> httpRequestHandler);

    engine::Task<> CheckPermissionChanged() override;
    engine::Task<bool> SendPermission(bool cam, bool notif) override;

    const std::shared_ptr<IHttpRequestHandler>& httpRequestHandler() const { return _httpRequestHandler; }

  private:
    std::shared_ptr<IDataManager> _dataManager;
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
};

}  // namespace lab
