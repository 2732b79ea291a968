// The placeholder notification client.
#pragma once

#include <string>
#include <vector>

#include "infrastructure/service_installer.h"
#include "services/notifications/notification_service.h"

namespace lab {

class NotificationServiceImp : public NotificationService {
  public:
    // Gives an empty list by value, so a caller can loop over it without a null check.
    std::vector<NotificationModel> GetNotifications() override { return {}; }
    void SendFcmTokenToServer(std::string fcmToken) override;
    void RequestToGetNotifications() {}
};

// Registers under NotificationService, the type a caller has to look up.
class NotificationServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
