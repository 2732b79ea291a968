/*
 * Registers a notification client that looks up no other service, so its installer does not depend
 * on what was installed before it.
 */
#include "services/notifications/notification_service_imp.h"

#include <memory>
#include <stdexcept>

namespace lab {

void NotificationServiceImp::SendFcmTokenToServer(std::string fcmToken) {
    (void)fcmToken;
    throw std::logic_error("SendFcmTokenToServer is not implemented");
}

void NotificationServiceInstaller::InstallerService() {
    RegisterService<NotificationService>(std::make_shared<NotificationServiceImp>());
}

}  // namespace lab
