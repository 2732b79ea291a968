// The payloads the menu screens exchange over the application event bus, and the page numbers of
// the menu pager.
#pragma once

#include "infrastructure/event_manager.h"
#include "services/avatar/avatar_service.h"

namespace lab {

// A page type is also the position of that page in the pager's list; only Home to Karname are
// pages of the pager.
enum class PageType {
    Home = 0,
    Leaderboard = 1,
    Achievements = 2,
    Ganje = 3,
    Karname = 4,
    Courses = 5,
    Update = 6
};

// Asks the menu pager for a page. Only a request with PageBase 0 is served.
class PageChangeEvent : public IEvent {
  public:
    PageChangeEvent(PageType pageType, int pageBase) : PageBase(pageBase), pageType(pageType) {}

    int PageBase = -1;
    PageType pageType;
};

// The user has just saved a new avatar.
class AvatarChange : public IEvent {
  public:
    explicit AvatarChange(AvatarModel model) : model(std::move(model)) {}

    AvatarModel model;
};

// Badges may have been awarded: the home page looks at AwardedBadgeData.
class CheckAward : public IEvent {};

// A test level was completed on the server: the detail panel reloads its levels.
class FinishQuest : public IEvent {};

// The user is back at the experiment list: the home page rebuilds it.
class BackToRoadMap : public IEvent {};

}  // namespace lab
