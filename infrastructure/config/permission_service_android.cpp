/*
 * Compares the device's current permissions with the names stored in PermissionHave and sends a
 * report when either differs. The stored names are replaced only after the backend has accepted
 * the report, so a failed one leaves the difference in place for the next check to find. Both
 * permission queries run before anything is sent or written.
 */
#include "infrastructure/config/permission_service_android.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/device/permissions.h"
#include "infrastructure/data_fields.h"

namespace lab {
namespace {

// A null list counts as holding nothing, the same as an empty one.
bool Holds(const std::shared_ptr<std::vector<std::string>>& list, const std::string& name) {
    return list && std::find(list->begin(), list->end(), name) != list->end();
}

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// An unknown answer must not pass for "not granted": that would report a permission as revoked
// when the platform merely failed to answer.
bool Required(std::optional<bool> answer, const char* what) {
    if (!answer) throw std::runtime_error(std::string("the platform could not tell ") + what);
    return *answer;
}

}  // namespace

PermissionServiceAndroid::PermissionServiceAndroid(std::shared_ptr<IDataManager> dataManager,
                                                   std::shared_ptr<IHttpRequestHandler> httpRequestHandler)
    : _dataManager(std::move(dataManager)), _httpRequestHandler(std::move(httpRequestHandler)) {}

engine::Task<> PermissionServiceAndroid::CheckPermissionChanged() {
    // Taken before the await. Once the report is done, the service is reached only through Lock,
    // and nothing is stored if it is gone.
    auto self = engine::WeakSelf(this);
    if (!_dataManager) throw std::logic_error("PermissionService has no IDataManager");
    auto& permissionHave = _dataManager->GetValue<PermissionHave>();
    const bool lastCamera = Holds(permissionHave.Value, kCameraApp);
    const bool lastNotification = Holds(permissionHave.Value, kNotificationApp);

    const bool camera =
        Required(engine::Permissions::HasUserAuthorizedPermission(engine::Permissions::Camera),
                 "whether the camera is granted");
    const bool notification =
        Required(engine::Permissions::AreNotificationsEnabled(), "whether notifications are enabled");

    engine::Log::Info(std::string("CameraPermission   Now: ") + TrueFalse(camera) +
                      " last : " + TrueFalse(lastCamera) + " ");
    engine::Log::Info(std::string("NotifPermision   Now: ") + TrueFalse(notification) +
                      " last : " + TrueFalse(lastNotification) + " ");
    // With only "cameraApp" stored and both permissions now granted, the camera matches but
    // notifications differ, so both values are sent.
    if (camera == lastCamera && notification == lastNotification) co_return;

    if (!co_await SendPermission(camera, notification)) co_return;
    auto me = self.Lock();
    if (!me) co_return;

    // The cleared field keeps its list object, so whoever holds it sees the new names too.
    me->_dataManager->RemoveValue<PermissionHave>();
    auto granted = me->_dataManager->GetValue<PermissionHave>().Value;
    if (!granted) granted = std::make_shared<std::vector<std::string>>();
    // Stores the values that were reported, not a fresh query, so a permission changed during the
    // await shows up as a difference at the next check.
    if (camera) granted->push_back(kCameraApp);
    if (notification) granted->push_back(kNotificationApp);
    // Needed even though the list was changed in place: push_back alone does not write to storage.
    me->_dataManager->SetValue<PermissionHave>(granted);
}

engine::Task<bool> PermissionServiceAndroid::SendPermission(bool cam, bool notif) {
    if (!_httpRequestHandler) throw std::logic_error("PermissionService has no IHttpRequestHandler");
    // The order flips here: this method takes the camera first, the model takes notifications
    // first. Both are bool, so a mix-up would still compile.
    auto request = std::make_shared<SendPermissionRequest>(PermissionRequestMobileModel(notif, cam));
    // What the rest needs is copied into the frame: nothing of the service is touched after the await.
    const std::shared_ptr<IHttpRequestHandler> handler = _httpRequestHandler;
    std::shared_ptr<HttpResponse> response = co_await handler->SendRequest<HttpResponse>(request);
    // Only an accepted report may be remembered; anything else is reported again next start.
    co_return response && response->StatusCode >= 200 && response->StatusCode < 300;
}

}  // namespace lab
