// The shared harness for tests of backend clients, screens and experiments: a fixture that starts
// each test as the app starts, against the in-process stand-in backend.
//
// What SetUp does, in order: a fresh data folder, the built-in assets (assets/) as the asset root,
// the app-wide type registration, the stand-in on an ephemeral loopback port with the
// "HttpClientRequestContainer" asset and the content catalogue pointed at it (loopback counted as
// reachable), then the persistent infrastructure root (popup layer, picture downloader,
// connectivity watch) and one frame so its services are registered. TearDown fails the test on every
// error-level log line it did not expect.
//
//     #include "testing/lab_test.h"
//
//     class ProfileTest : public lab::testing::LabTest {};
//
//     TEST_F(ProfileTest, ShowsTheNameTheServerSends) {
//         server().Script("GET", "/api/profile", standin::ScriptedReply::Json(200, {{"name", "سارا"}}));
//         SetupLayer();                                   // the infrastructure services
//         ...
//         ASSERT_TRUE(RunUntil([&] { return done; }));
//         ExpectSnapshot("services/profile/testdata/profile.txt");
//     }
//
//     TEST_F(ProfileTest, AnUnreachableServerIsLogged) {
//         ExpectError("profile request failed");       // expected: the test passes with it
//         ...
//     }
//
//     TEST_F(ExperimentTest, TheSampleOpens) {
//         ASSERT_TRUE(LoadContentScene("SampleLab"));
//     }
//
// Frames: Step(n) (0.01 s each), Advance(seconds), RunUntil(done, maxSeconds = 10). The interface is
// driven with engine::UiDriver (engine/ui/ui_driver.h). A fixture that needs its own SetUp or
// TearDown calls this class's first; a test that needs another stand-in set-up overrides
// StandInOptions.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/testing/engine_test.h"
#include "engine/testing/test_support.h"
#include "standin/stand_in_server.h"

namespace lab::testing {

class LabTest : public engine::testing::EngineTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The stand-in backend the app talks to; running from SetUp to TearDown.
    standin::StandInServer& server() { return *_server; }
    // The persistent root object built in SetUp.
    engine::GameObject& root() { return *_root; }
    // The data folder of this test (removed afterwards).
    const engine::testing::TempDir& dataFolder() const { return _dataFolder; }

    // Installs the infrastructure services as start-up does (LayerInfraInstaller) and runs a frame.
    void SetupLayer();

    // Publishes the content/ folder whose top holds "<key>.json" on the stand-in, then loads that
    // scene by key through the content catalogue as the app does, running frames until it is the
    // active scene (at most `maxSeconds` of frame time). A failure says why.
    ::testing::AssertionResult LoadContentScene(std::string_view key, double maxSeconds = 30.0);

    // Called once before the stand-in starts; the default has every app route, state in memory.
    virtual standin::StandInServer::Options StandInOptions() const { return {}; }

  private:
    engine::testing::TempDir _dataFolder;
    std::unique_ptr<standin::StandInServer> _server;
    engine::GameObject* _root = nullptr;
    std::set<std::string> _published;
};

}  // namespace lab::testing
