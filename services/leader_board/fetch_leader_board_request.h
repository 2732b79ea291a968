// GET "/users/leaderboard?" with the optional parts "courseId=", "&schoolId=" and "&city=", in
// that order, each value percent-encoded. The answer is read as a LeaderBoardResponse.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serial/json_model.h"
#include "infrastructure/http/http_request.h"

namespace lab {

struct School {
    std::string Id;
    std::string Name;

    static void Describe(engine::Fields<School>& f) {
        f.Field("id", &School::Id);
        f.Field("name", &School::Name);
    }
};

// One ranked student.
struct User {
    int Rank = 0;
    std::string UserId;
    std::string FirstName;
    std::string LastName;
    int Diamonds = 0;
    std::string City;
    int passExperiment = 0;
    std::shared_ptr<lab::School> School;

    static void Describe(engine::Fields<User>& f) {
        f.Field("rank", &User::Rank);
        f.Field("userId", &User::UserId);
        f.Field("firstName", &User::FirstName);
        f.Field("lastName", &User::LastName);
        f.Field("diamonds", &User::Diamonds);
        f.Field("city", &User::City);
        f.Field("accessedExperiments", &User::passExperiment);
        f.Field("school", &User::School);
    }
};

struct LeaderBoardResponse {
    // Null when the answer has none.
    std::optional<std::vector<User>> TopUsers;
    std::shared_ptr<User> UserRank;
    std::shared_ptr<User> UserAbove;
    std::shared_ptr<User> UserBelow;
    int TotalUsers = 0;

    static void Describe(engine::Fields<LeaderBoardResponse>& f) {
        f.Field("topUsers", &LeaderBoardResponse::TopUsers);
        f.Field("userRank", &LeaderBoardResponse::UserRank);
        f.Field("userAbove", &LeaderBoardResponse::UserAbove);
        f.Field("userBelow", &LeaderBoardResponse::UserBelow);
        f.Field("totalUsers", &LeaderBoardResponse::TotalUsers);
    }
};

class FetchLeaderBoardRequest : public HttpRequest {
  public:
    static constexpr std::string_view kAllCourses = "all";

    FetchLeaderBoardRequest(std::string_view courseId, std::string_view schoolId, std::string_view city)
        : HttpRequest(nullptr, Path(courseId, schoolId, city), HttpMethod::Get) {}

    // Without a course the next part follows the "?" at once ("/users/leaderboard?&schoolId=S"),
    // as the server has always been asked.
    static std::string Path(std::string_view courseId, std::string_view schoolId, std::string_view city);
};

}  // namespace lab
