// The study closet: extra items per school grade (experiments, videos) that the student unlocks
// with coins earned in the app. Both variants install it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "engine/math/color.h"
#include "infrastructure/models/study_closet_models.h"
#include "infrastructure/service_locator.h"

namespace lab {

// One category button of the closet page.
struct StudyClosetFilterModel {
    std::string Id;
    std::string Name;
    engine::Color StudyColor;
    engine::Color BackGroundColor;
};

class StudyClosetService : public Service {
  public:
    // The categories of the stored grade's catalogue, smallest first. Offline, the last list built.
    virtual engine::Task<std::vector<StudyClosetFilterModel>> GetStudyClosetFilters() = 0;
    // Refreshes the catalogue of `degree` (a grade name as stored in Degree), then lists the items
    // of the filter's category. Offline it opens the connection dialog and lists the kept ones.
    virtual engine::Task<std::vector<StudyClosetItemModel>> GetStudyClosetItems(
        StudyClosetFilterModel filterModel, std::string degree) = 0;
    // As GetStudyClosetItems, refreshing only while nothing is kept.
    virtual engine::Task<std::vector<StudyClosetItemModel>> GetStudyClosetItemsWithoutRefresh(
        StudyClosetFilterModel filterModel, std::string degree) = 0;
    // Whether the stored coin balance covers the item.
    virtual bool CanBuyStudyClosetItem(const StudyClosetItemModel& item) = 0;
    // Refreshes, then hands out the kept catalogue itself.
    virtual engine::Task<std::shared_ptr<std::vector<StudyClosetItemModel>>> GetAllItems(
        std::string degree) = 0;
    // Redeems the item on the server; true when the server counts it as the student's.
    virtual engine::Task<bool> BuyItem(StudyClosetItemModel item) = 0;
    // True when the kept catalogue has the item and the student owns it.
    virtual bool HasItem(const StudyClosetItemModel& item) = 0;
};

}  // namespace lab
