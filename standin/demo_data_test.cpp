/*
 * Checks that a server answers from the folder set before it is built, and that its constructor
 * throws when a document there is missing or is not JSON. The tests work on temporary copies of
 * the current folder, so the source data stays unchanged. The folder setting is shared by the
 * whole process, which is why the fixture remembers it and puts it back.
 */
#include "standin/demo_data.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/testing/test_support.h"
#include "standin/stand_in_server.h"

namespace standin {
namespace {

class DemoDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        original = DemoDataFolder();
        std::filesystem::copy(original, folder.Path(), std::filesystem::copy_options::recursive);
    }
    void TearDown() override { SetDemoDataFolder(original); }

    std::filesystem::path original;
    engine::testing::TempDir folder;
};

TEST_F(DemoDataTest, AServerServesTheDataOfItsFolder) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // server reads it.
    std::ofstream(folder / "cities.json") << R"([{"name":"یزد"}])";
    SetDemoDataFolder(folder.Path());

    StandInServer server;
    server.Start();
    httplib::Client client("127.0.0.1", server.port());
    auto reply = client.Get("/corva-configs/city/all");
    ASSERT_TRUE(reply);
    EXPECT_EQ(nlohmann::json::parse(reply->body), nlohmann::json::parse(R"([{"name":"یزد"}])"));
}

TEST_F(DemoDataTest, AMissingOrBrokenDocumentStopsTheServerBeforeItServes) {
    // A null text means the file is removed; otherwise the text replaces its content.
    const std::pair<const char*, const char*> cases[] = {{"missing", nullptr}, {"not JSON", "{\"broken\":"}};
    for (const auto& [why, text] : cases) {
        SCOPED_TRACE(why);
        engine::testing::TempDir broken;
        std::filesystem::copy(original, broken.Path(), std::filesystem::copy_options::recursive);
        if (text) {
            std::ofstream(broken / "worlds.json") << text;
        } else {
            std::filesystem::remove(broken / "worlds.json");
        }
        SetDemoDataFolder(broken.Path());
        try {
            StandInServer server;
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << "the server was built";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("worlds.json"), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace standin
