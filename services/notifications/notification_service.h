// Notifications. No layer installs this service, so at run time it is absent and the profile
// popup shows no notifications.
#pragma once

#include <string>
#include <vector>

#include "infrastructure/service_locator.h"

namespace lab {

enum class NotificationType {
    GradeRecorded = 0,
    NewMission = 1,
    MissionAccessGranted = 2,
    CourseAccessGranted = 3,
    NewBadge = 4,
    NewTreasureContent = 5,
    ExamUpdated = 6,
};

struct NotificationModel {
    std::string title;
    std::string description;
    NotificationType notificationType = NotificationType::GradeRecorded;
};

class NotificationService : public Service {
  public:
    virtual std::vector<NotificationModel> GetNotifications() = 0;
    // Not implemented: throws std::logic_error.
    virtual void SendFcmTokenToServer(std::string fcmToken) = 0;
};

}  // namespace lab
