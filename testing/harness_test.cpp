/*
 * Tests the test harness itself: how it judges the error log, what it has set up before a test
 * body runs, and how it loads content scenes. Failures it ought to report are caught with
 * EXPECT_NONFATAL_FAILURE, so proving one does not fail the test. The fixture's TearDown judges
 * the log once more after each body, which is why some tests have no assertion of their own and
 * why the others must settle their deliberate errors first. The golden-file test needs no app and
 * runs without the fixture.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/serial/asset_database.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/http/http_client_request_container.h"
#include "infrastructure/infrastructure_root.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/service_locator.h"
#include "testing/lab_test.h"

namespace lab::testing {
namespace {

// The exception does not leave Step; it arrives as an error line in the log, and the tests below
// rely on that path.
class ThrowingUpdate : public engine::Component {
  public:
    void Update() override { throw std::runtime_error("the gauge needle came off"); }
};

class HarnessTest : public LabTest {};

TEST_F(HarnessTest, AnUpdateThatThrowsFailsTheTestWithTheLogLineShown) {
    engine::GameObject::Create("Gauge").AddComponent<ThrowingUpdate>();
    Step();

    // The macro accepts exactly one failure. VerifyLog must also use up the lines it reports, or
    // TearDown would fail the test over the same error.
    EXPECT_NONFATAL_FAILURE(VerifyLog(), "the gauge needle came off");
    // An expectation lets only the lines it names through.
    ExpectError("the gauge needle came off");
    engine::Log::Error("the gauge needle came off");
    engine::Log::Error("the dial cracked");
    // Two errors were logged but one failure is allowed, so this also proves that the expected
    // needle line was let through.
    EXPECT_NONFATAL_FAILURE(VerifyLog(), "unexpected error in the log: the dial cracked");
}

TEST_F(HarnessTest, AnExpectedErrorLetsTheTestPass) {
    ExpectError("the gauge needle came off");
    engine::GameObject::Create("Gauge").AddComponent<ThrowingUpdate>();
    // However many of the three frames log the error, the single expectation has to cover them;
    // the verdict comes in TearDown.
    Step(3);
}

TEST_F(HarnessTest, AnExpectedErrorThatNeverCameFailsTheTest) {
    ExpectError("the gauge needle came off");
    // The unmet expectation has to be dropped once reported, otherwise TearDown would report it
    // again and fail this test.
    EXPECT_NONFATAL_FAILURE(VerifyLog(),
                            "expected an error in the log containing: the gauge needle came off");
}

TEST_F(HarnessTest, WarningsPassUnexpected) {
    // Nothing is asserted here: the test passes if TearDown ignores the warning.
    engine::Log::Warning("a warning is no failure");
}

TEST_F(HarnessTest, StartsAsTheAppDoesAgainstTheStandIn) {
    EXPECT_EQ(engine::AssetDatabase::Get().root(), engine::testing::SourceDir() / "assets");
    auto container = HttpClientRequestContainer::Load();
    // The pointer checks are ASSERTs because the lines after them dereference the result.
    ASSERT_NE(container, nullptr);
    ASSERT_NE(container->GetActivateConfig(), nullptr);
    EXPECT_EQ(container->GetActivateConfig()->baseUrl, server().BaseUrl());
    // Compares addresses, so it must be the very object SetUp built, not another root like it.
    EXPECT_EQ(InfrastructureRoot::Find(), &root());
    EXPECT_NE(ServiceLocator::FindService<IPopupManager>(), nullptr);
}

TEST_F(HarnessTest, LoadsAContentSceneByKey) {
    ASSERT_TRUE(LoadContentScene("SampleLab"));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "SampleLab");
    // Shows that the load went through the server's catalogue instead of straight to the folder on
    // disk. At least one request is asked for, so repeated fetches are allowed.
    EXPECT_GE(server().RequestsTo("/storage/addressables/catalog.json").size(), 1u);
    // The persistent root survives the load.
    EXPECT_EQ(InfrastructureRoot::Find(), &root());
    // The apparatus of the scene comes through the same registration the app uses.
    engine::GameObject* bench = engine::UiDriver::FindByPath("Experiment/Bench");
    ASSERT_NE(bench, nullptr);
    EXPECT_NE(bench->GetComponent<engine::MeshRenderer>(), nullptr);
    EXPECT_NE(bench->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_NE(bench->GetComponent<engine::Animator>(), nullptr);
    engine::Transform* burner = bench->transform().Find("Burner");
    ASSERT_NE(burner, nullptr);
    EXPECT_NE(burner->gameObject().GetComponent<engine::ParticleSystem>(), nullptr);
    EXPECT_NE(burner->gameObject().GetComponent<engine::AudioSource>(), nullptr);
    engine::Transform* camera = bench->transform().Find("BenchCamera");
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(camera->gameObject().GetComponent<engine::Camera>(), nullptr);
}

TEST_F(HarnessTest, AContentKeyWithoutAFolderSaysSo) {
    // The result is kept instead of asserted, since failure is the outcome wanted and its message
    // is examined next.
    const ::testing::AssertionResult result = LoadContentScene("NoSuchExperiment");
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("NoSuchExperiment.json"), std::string::npos)
        << result.message();
}

TEST(GoldenTest, ADifferenceShowsBothLinesAndAMatchPasses) {
    engine::testing::TempDir folder;
    const auto golden = folder / "screen.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // MatchesGolden reads it.
    std::ofstream(golden) << "[screen]\ntext \"سلام\"\nbutton \"باشه\"\n";

    EXPECT_TRUE(engine::testing::MatchesGolden("[screen]\ntext \"سلام\"\nbutton \"باشه\"\n", golden));
    // Only the button line differs. The message should mark the golden file's line with "-", the
    // actual one with "+", and indent the matching text line by two spaces.
    const auto result = engine::testing::MatchesGolden("[screen]\ntext \"سلام\"\nbutton \"بستن\"\n", golden);
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find("- button \"باشه\""), std::string::npos) << message;
    EXPECT_NE(message.find("+ button \"بستن\""), std::string::npos) << message;
    EXPECT_NE(message.find("  text \"سلام\""), std::string::npos) << message;
    // A missing golden file counts as a mismatch, so a test cannot pass merely because its file
    // was not added.
    EXPECT_FALSE(engine::testing::MatchesGolden("x\n", folder / "missing.txt"));
}

}  // namespace
}  // namespace lab::testing
