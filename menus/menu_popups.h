// The popups other parts of the app own that the menu screens open: the download offer of the open
// road and of a study-closet item, the launch popup of the detail panel and the study-closet item
// popup (content delivery), the award popup of the home page (achievements), and the review popup
// the coin wallet leads to. The menus reach them through here only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <vector>

#include "infrastructure/models/course_models.h"
#include "infrastructure/models/mission_models.h"
#include "infrastructure/models/study_closet_models.h"

namespace lab::menu_popups {

// Popup_ExperimentDownloadInfo with its Setup(model, size, onComplete, canDownload).
using DownloadOfferOpener = std::function<void(const RoadmapModel& model, std::int64_t size,
                                               std::function<void()> onComplete, bool canDownload)>;
// Popup_OpenExperimentInfo with its Setup(totalTime, coin, diamond, sceneName).
using LaunchOpener = std::function<void(int totalTime, int coin, int diamond, const std::string& scene)>;
// Popup_AchieveAchievement with its Setup(awards).
using AwardOpener = std::function<void(const std::vector<AwardedBadge>& awards)>;
// Popup_ExperimentDownloadInfo with its study-closet Setup(item, size, onComplete).
using ClosetOfferOpener = std::function<void(const StudyClosetItemModel& item, std::int64_t size,
                                             std::function<void()> onComplete)>;
// Popup_GanjeExpriment with its Setup(item).
using ClosetItemOpener = std::function<void(const StudyClosetItemModel& item)>;
// Popup_Review with its Setup().
using ReviewOpener = std::function<void()>;

void OpenDownloadOffer(const RoadmapModel& model, std::int64_t size, std::function<void()> onComplete,
                       bool canDownload);
void OpenLaunch(int totalTime, int coin, int diamond, const std::string& scene);
void OpenAwards(const std::vector<AwardedBadge>& awards);
// The home pages' award check: logs how many awards the data store keeps and opens the award popup
// when there is one (a missing list counts as empty).
void ShowStoredAwards();
void OpenReview();
void OpenClosetOffer(const StudyClosetItemModel& item, std::int64_t size, std::function<void()> onComplete);
void OpenClosetItem(const StudyClosetItemModel& item);

// Tests put their own in; an empty function puts the owners' popups back.
void SetDownloadOfferOpener(DownloadOfferOpener opener);
void SetLaunchOpener(LaunchOpener opener);
void SetAwardOpener(AwardOpener opener);
void SetReviewOpener(ReviewOpener opener);
void SetClosetOfferOpener(ClosetOfferOpener opener);
void SetClosetItemOpener(ClosetItemOpener opener);

}  // namespace lab::menu_popups
