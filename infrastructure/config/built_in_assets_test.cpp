/*
 * Loads the asset documents from the source tree and looks up known entries, so an edit to those
 * documents can fail here without any code changing. The last test covers the opposite case, an
 * asset folder with nothing in it. All of them depend on the root of the one process-wide asset
 * database, so each sets it before the first Load.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/serial/asset_database.h"
#include "engine/testing/test_support.h"
#include "infrastructure/config/course_color_data_container.h"
#include "infrastructure/config/lesson_container.h"
#include "infrastructure/http/http_client_request_container.h"

namespace lab {
namespace {

class BuiltInAssetsTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::AssetDatabase::Get().SetRoot(engine::testing::SourceDir() / "assets"); }
};

TEST_F(BuiltInAssetsTest, LessonTitlesByGradeAndCode) {
    auto lessons = LessonContainer::Load();
    ASSERT_TRUE(lessons);
    EXPECT_EQ(lessons, LessonContainer::Load()) << "loaded once and shared";
    ASSERT_FALSE(lessons->degreeLessons.empty());
    EXPECT_EQ(lessons->degreeLessons.front().Degree, "هفتم");

    struct Case {
        const char* degree;
        const char* code;
        std::optional<std::string> title;
    };
    const Case cases[] = {
        {"هفتم", "physics-7", "فیزیک"},
        {"نهم", "chemistry-9", "شیمی"},
        {"دهم", "physics-10", "فیزیک ۱"},
        {"هفتم", "physics-9", std::nullopt},   // a lesson of another grade
        {"هفتم ", "physics-7", std::nullopt},  // exact comparison
        {"eighth", "physics-8", std::nullopt},
    };
    // An empty optional equals only another empty one, so a lookup that misses is kept apart from
    // a lesson with an empty title.
    for (const Case& c : cases)
        EXPECT_EQ(lessons->FindCourseTitle(c.degree, c.code), c.title) << c.degree << c.code;
}

TEST_F(BuiltInAssetsTest, CourseColoursByCourseName) {
    auto colours = CourseColorDataContainer::Load();
    ASSERT_TRUE(colours);
    const CourseColorData* chemistry = colours->GetCourseColorData("شیمی");
    ASSERT_TRUE(chemistry);
    // Channels run from 0 to 1: 0xC2 is 194, and 194 / 255 is about 0.761. One step of a channel
    // is about 0.004, so the tolerance would not accept a neighbouring value.
    EXPECT_NEAR(chemistry->buttonColor.r, 0xC2 / 255.0f, 1e-4f);
    EXPECT_NEAR(chemistry->buttonColor.g, 0x5C / 255.0f, 1e-4f);
    EXPECT_NEAR(chemistry->buttonColor.a, 1.0f, 1e-6f);
    EXPECT_EQ(colours->GetCourseColorData("chemistry"), nullptr);
    EXPECT_EQ(colours->GetCourseColorData(""), nullptr);
}

TEST_F(BuiltInAssetsTest, TheApiAssetHasOneActiveEntry) {
    auto container = HttpClientRequestContainer::Load();
    ASSERT_TRUE(container);
    const HttpClientRequestConfig* active = container->GetActivateConfig();
    ASSERT_TRUE(active);
    // Compares addresses: the result points into the container's own list, so it is valid only
    // while the container lives and the list is not resized.
    EXPECT_EQ(active, &container->configs.front());
    EXPECT_EQ(active->baseUrl, "https://api.example.org");
}

TEST(HttpClientRequestContainerTest, UseBaseUrlWithoutABuiltInAssetBuildsOne) {
    engine::testing::TempDir empty;
    engine::AssetDatabase::Get().SetRoot(empty.Path());
    EXPECT_EQ(HttpClientRequestContainer::Load(), nullptr);
    // A host and port alone are refused; with a scheme in front the same pair is accepted below.
    EXPECT_THROW(HttpClientRequestContainer::UseBaseUrl("127.0.0.1:8080"), std::invalid_argument);

    auto container = HttpClientRequestContainer::UseBaseUrl("http://127.0.0.1:8080");
    ASSERT_EQ(container->configs.size(), 1u);
    EXPECT_TRUE(container->configs[0].isActivate);
    // The asset folder is still empty, so Load can find this entry only because UseBaseUrl kept
    // the container it built.
    EXPECT_EQ(HttpClientRequestContainer::Load()->GetActivateConfig()->baseUrl, "http://127.0.0.1:8080");
}

}  // namespace
}  // namespace lab
