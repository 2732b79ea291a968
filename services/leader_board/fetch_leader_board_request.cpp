/*
 * Builds the leader-board query path from up to three filters, leaving out the empty ones.
 */
#include "services/leader_board/fetch_leader_board_request.h"

#include "engine/net/url_encoding.h"

namespace lab {

std::string FetchLeaderBoardRequest::Path(std::string_view courseId, std::string_view schoolId,
                                          std::string_view city) {
    std::string path = "/users/leaderboard?";
    // "all" is the filter entry for every course, so it is treated like an empty id and adds no
    // courseId.
    if (!courseId.empty() && courseId != kAllCourses)
        path += "courseId=" + engine::PercentEncodeQueryValue(courseId);
    if (!schoolId.empty()) path += "&schoolId=" + engine::PercentEncodeQueryValue(schoolId);
    if (!city.empty()) path += "&city=" + engine::PercentEncodeQueryValue(city);
    return path;
}

}  // namespace lab
