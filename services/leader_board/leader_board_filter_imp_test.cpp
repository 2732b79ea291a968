/*
 * Exercises the filter service over a CourseServiceImp and the fixture's server: type filters from
 * the text asset, class filters online and offline, and construction with a bad asset.
 */
#include "services/leader_board/leader_board_filter_imp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/serial/asset_database.h"
#include "services/course/course_service_imp.h"
#include "services/testing/client_test.h"

namespace lab {
namespace {

class LeaderBoardFilterImpTest : public testing::ClientTest {
  protected:
    // Each call builds a new service, whose constructor loads the asset again under the root set
    // at that moment; the failing cases depend on that.
    std::shared_ptr<LeaderBoardFilterImp> NewService() {
        return std::make_shared<LeaderBoardFilterImp>(
            dataManager, std::make_shared<CourseServiceImp>(dataManager, handler));
    }
};

TEST_F(LeaderBoardFilterImpTest, TypeFiltersComeFromTheBuiltInTextOnce) {
    auto service = NewService();
    const auto& types = service->GetTypesFilters();

    ASSERT_EQ(types.size(), 3u);
    const std::vector<std::pair<int, std::string>> expected = {{0, "کلی"}, {1, "شهر"}, {2, "مدرسه"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(types[i].Id, expected[i].first);
        EXPECT_EQ(types[i].Name, expected[i].second);
    }
    EXPECT_EQ(&service->GetTypesFilters(), &types) << "the same list every time";
    EXPECT_EQ(server().RequestCount(), 0u);
}

TEST_F(LeaderBoardFilterImpTest, ClassFiltersAreTheCoursesWithTheEntryForAllFirst) {
    const auto filters = Await(NewService()->GetClassesFilters());

    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& filter : filters) got.emplace_back(filter.Id, filter.Name);
    EXPECT_EQ(got,
              (std::vector<std::pair<std::string, std::string>>{{"all", "همه"},
                                                                {"course-physics", "فیزیک"},
                                                                {"course-chemistry", "شیمی"},
                                                                {"course-biology", "زیست‌شناسی"},
                                                                {"course-earth", "علوم زمین"}}));
    // The string Id of the class filter hides the base's int Id, so the qualified name is needed
    // to reach the number, which stays at its default 0.
    EXPECT_EQ(filters[0].BaseLeaderBoardFilterModel::Id, 0);
}

// The entry for all courses needs neither the server nor stored courses, so one filter is left.
TEST_F(LeaderBoardFilterImpTest, OfflineWithoutStoredCoursesOnlyTheFilterForAllRemains) {
    SetOnline(false);
    const auto filters = Await(NewService()->GetClassesFilters());
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].Id, "all");
}

TEST_F(LeaderBoardFilterImpTest, AMissingOrMalformedTypeFilterTextFailsTheConstruction) {
    engine::testing::TempDir assets;
    const std::pair<const char*, const char*> cases[] = {
        {"missing", nullptr},
        {"not JSON", "types: overall, city"},
        {"types not a list", R"({"types": {"Id": 0}})"},
    };
    for (const auto& [why, text] : cases) {
        SCOPED_TRACE(why);
        // Clears the text of the previous case; when there is none, as in the first pass, remove
        // just returns false.
        std::filesystem::remove(assets / "typeFilters.txt");
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the constructor loads it.
        if (text) std::ofstream(assets / "typeFilters.txt") << text;
        engine::AssetDatabase::Get().SetRoot(assets.Path());
        EXPECT_ANY_THROW(NewService());
    }
}

}  // namespace
}  // namespace lab
