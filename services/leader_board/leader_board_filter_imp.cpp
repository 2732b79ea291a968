/*
 * Serves the leader-board filter lists: the type filters are parsed once in the constructor, and
 * the class filters are mapped from the courses on each call.
 */
#include "services/leader_board/leader_board_filter_imp.h"

#include <stdexcept>
#include <utility>

#include "engine/serial/asset_database.h"

namespace lab {

LeaderBoardFilterImp::LeaderBoardFilterImp(std::shared_ptr<IDataManager> dataManager,
                                           std::shared_ptr<CourseService> courseService)
    : _dataManager(std::move(dataManager)), _courseService(std::move(courseService)) {
    auto text = engine::AssetDatabase::Get().Load<engine::TextAsset>(kTypeFiltersAsset);
    _typeFilters = engine::JsonModel::Parse<TypeFilterDeserializer>(text->text).types;
}

engine::Task<std::vector<ClassLeaderBoardFilterModel>> LeaderBoardFilterImp::GetClassesFilters() {
    if (!_courseService) throw std::logic_error("LeaderBoardFilterService has no CourseService");
    // The coroutine frame holds its own reference, so the course service survives the wait even if
    // this object is destroyed meanwhile; nothing after co_await touches a member.
    std::shared_ptr<CourseService> courseService = _courseService;
    std::vector<CourseModel> courses = co_await courseService->GetCourses();
    std::vector<ClassLeaderBoardFilterModel> filters;
    filters.reserve(courses.size());
    for (CourseModel& course : courses) filters.emplace_back(std::move(course.Id), std::move(course.Name));
    co_return filters;
}

}  // namespace lab
