/*
 * Checks the colour lookup against three asset roots: the source tree's assets, a temporary folder
 * with a hand-written list and an empty temporary folder. Each test sets the root first, because
 * ResourceData reads its asset in the constructor and keeps what it found.
 */
#include "services/resource_data/resource_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/core/log.h"
#include "engine/serial/asset_database.h"
#include "engine/testing/engine_test.h"
#include "engine/testing/test_support.h"
#include "services/resource_data/resource_data_service_installer.h"

namespace lab {
namespace {

class ResourceDataTest : public engine::testing::EngineTest {};

// Takes the result without waiting, which works only because the task is complete when it is
// returned.
DataColor Lookup(IResourceData& colours, const std::string& name) {
    auto task = colours.GetColorTextCourse(name);
    EXPECT_TRUE(task.IsCompleted()) << "answers at once";
    return task.Result();
}

TEST_F(ResourceDataTest, TheBuiltInColoursAreFoundByExactCourseName) {
    engine::AssetDatabase::Get().SetRoot(engine::testing::SourceDir() / "assets");
    ResourceDataServiceInstaller().InstallerService();
    auto colours = ServiceLocator::FindService<IResourceData>();
    ASSERT_TRUE(colours);
    const auto lines = log().Texts(engine::LogLevel::Info);
    // The constructor logs this line, so a count of one shows that installing and finding the
    // service built a single instance.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ResourceData"), 1);

    const DataColor physics = Lookup(*colours, "فیزیک");
    EXPECT_EQ(physics.nameData, "فیزیک");
    EXPECT_EQ(physics.color, *engine::ColorUtility::TryParseHtmlString("#3A7BD5"));

    // The first name differs from a stored one only by its trailing space, which is enough to
    // miss.
    for (const char* missing : {"فیزیک ", "", "physics", "زیست شناسی"}) {
        SCOPED_TRACE(missing);
        const DataColor none = Lookup(*colours, missing);
        EXPECT_EQ(none.nameData, "");
        // Alpha is 0 as well, so a miss can be told from an opaque black entry.
        EXPECT_EQ(none.color, engine::Color(0, 0, 0, 0));
    }
}

TEST_F(ResourceDataTest, LetterCaseCountsAndTheFirstEntryOfANameWins) {
    engine::testing::TempDir assets;
    // Both entries share one name, so red or green tells which of them was returned.
    std::ofstream(assets / "ColorData.json") << R"({"type": "ColorData", "fields": {"dataColor": [
        {"nameData": "Physics", "color": "#FF0000"},
        {"nameData": "Physics", "color": "#00FF00"}]}})";
    engine::AssetDatabase::Get().SetRoot(assets.Path());
    ResourceData colours;

    // Six hex digits carry no alpha, so #FF0000 reads as red 1 with alpha 1.
    EXPECT_EQ(Lookup(colours, "Physics").color, engine::Color(1, 0, 0, 1));
    EXPECT_EQ(Lookup(colours, "physics").nameData, "");
    EXPECT_EQ(Lookup(colours, "PHYSICS").nameData, "");
}

TEST_F(ResourceDataTest, WithoutTheAssetEveryCourseGetsTheEmptyEntry) {
    engine::testing::TempDir assets;
    engine::AssetDatabase::Get().SetRoot(assets.Path());
    ResourceData colours;
    // A missing asset leaves the pointer null and does not make the constructor throw; the lookup
    // then skips its scan.
    EXPECT_EQ(colours.ColorDatas, nullptr);
    EXPECT_EQ(Lookup(colours, "فیزیک").nameData, "");
}

}  // namespace
}  // namespace lab
