// The leader-board filters over the course client and the built-in "typeFilters" text.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "infrastructure/data_manager.h"
#include "services/course/course_service.h"
#include "services/leader_board/leader_board_filter_service.h"

namespace lab {

class LeaderBoardFilterImp : public LeaderBoardFilterService {
  public:
    static constexpr std::string_view kTypeFiltersAsset = "typeFilters";

    // Reads the type filters from the built-in text; a missing or malformed one throws
    // (engine::DocumentError, engine::JsonParseError).
    LeaderBoardFilterImp(std::shared_ptr<IDataManager> dataManager,
                         std::shared_ptr<CourseService> courseService);

    engine::Task<std::vector<ClassLeaderBoardFilterModel>> GetClassesFilters() override;
    const std::vector<LeaderBoardTypeFilterModel>& GetTypesFilters() override { return _typeFilters; }

  private:
    std::shared_ptr<IDataManager> _dataManager;
    std::shared_ptr<CourseService> _courseService;
    std::vector<LeaderBoardTypeFilterModel> _typeFilters;
};

}  // namespace lab
