/*
 * Drives the config service through an HttpClientRequest against a scripted local server, so a
 * test can check both the answer and the number of requests that produced it. The fixture builds a
 * new service for each test, and tasks make progress only while a helper runs them to their end.
 * Together the tests pin down when an answer is kept in memory, when it is fetched again, and
 * which lookups end in null rather than in a fault.
 */
#include "infrastructure/config/config_service_imp.h"

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "infrastructure/http/http_client_request.h"
#include "standin/config_routes.h"
#include "testing/net_test.h"

namespace lab {
namespace {

using standin::ScriptedReply;

class ConfigServiceImpTest : public lab::testing::NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        standin::RegisterConfigRoutes(server);
        handler = std::make_shared<HttpClientRequest>(server.BaseUrl());
        service = std::make_shared<ConfigServiceImp>(handler);
    }

    // For tasks expected to succeed. Tests that expect a fault call RunUntilDone themselves and
    // then look at IsFaulted.
    template <class T>
    T Await(const engine::Task<T>& task) {
        EXPECT_TRUE(RunUntilDone(task));
        return task.Result();
    }
    // Counts since the server's request log was last cleared, so a test that reuses the server for
    // several cases must clear it between them.
    std::size_t Fetches() const { return server.RequestsTo("/corva-configs").size(); }

    std::shared_ptr<HttpClientRequest> handler;
    std::shared_ptr<ConfigServiceImp> service;
};

TEST_F(ConfigServiceImpTest, TheListIsFetchedOnceAndEntriesComeByExactKey) {
    auto config = Await(service->GetConfig("minimumBundleVersion"));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->key, "minimumBundleVersion");
    EXPECT_EQ(config->name, "حداقل نسخه محتوا");
    EXPECT_EQ(config->config, R"({"minimumBundleVersion":5})");
    EXPECT_EQ(server.LastRequest()->method, "GET");
    EXPECT_EQ(server.LastRequest()->body, "");

    const std::pair<const char*, bool> keys[] = {
        {"forceUpdateText", true},
        {"downloadLink", true},
        {"video", true},
        {"exynosVideoPlayer", true},
        {"MinimumBundleVersion", false},  // keys match case-sensitively
        {"minimumbundleversion", false},
        {"minimumBundleVersion ", false},
        {"", false},
        {"unknown", false},
    };
    for (const auto& [key, found] : keys) {
        SCOPED_TRACE(key);
        auto entry = Await(service->GetConfig(key));
        EXPECT_EQ(entry != nullptr, found);
        if (entry) {
            EXPECT_EQ(entry->key, key);
        }
    }
    // Ten lookups have run by now, five of them for keys that do not exist: a miss must not cause
    // another fetch.
    EXPECT_EQ(Fetches(), 1u) << "answered from memory after the first fetch";

    auto all = Await(service->GetConfigs());
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 5u);
    EXPECT_EQ((*all)[4].key, "exynosVideoPlayer");
    EXPECT_EQ((*all)[4].config, R"({"isExynosVideoPlayer":false})");
    EXPECT_EQ(Fetches(), 1u);
}

TEST_F(ConfigServiceImpTest, CallersAskingTogetherShareOneFetch) {
    // All three calls are made before any of them is run to its end. Awaiting them one by one
    // would only show that the later ones are answered from memory.
    auto a = service->GetConfig("video");
    auto b = service->GetConfig("downloadLink");
    auto c = service->GetConfigs();
    ASSERT_TRUE(RunUntilDone(a) && RunUntilDone(b) && RunUntilDone(c));
    EXPECT_TRUE(a.Result() && b.Result() && c.Result());
    EXPECT_EQ(Fetches(), 1u);
}

TEST_F(ConfigServiceImpTest, AnErrorAnswerThatParsesIsKeptForThProcess) {
    // Scripted for one request only: a second fetch would get the regular list, and the "video"
    // lookup below would then find its entry instead of null.
    server.Script("GET", "/corva-configs", ScriptedReply::Json(500, {{"message", "maintenance"}}).Times(1));
    auto first = service->GetConfig("minimumBundleVersion");
    ASSERT_TRUE(RunUntilDone(first));
    EXPECT_TRUE(first.IsFaulted()) << "the call that read the answer finds no list in it";
    EXPECT_EQ(Await(service->GetConfig("minimumBundleVersion")), nullptr);
    EXPECT_EQ(Await(service->GetConfig("video")), nullptr);
    EXPECT_EQ(Fetches(), 1u) << "the error answer stands for the rest of the process";
    auto all = service->GetConfigs();
    RunUntilDone(all);
    EXPECT_TRUE(all.IsFaulted()) << "a kept answer without a list cannot be listed";
}

TEST_F(ConfigServiceImpTest, WithoutAnAnswerNothingIsKeptAndTheNextCallFetchesAgain) {
    const std::pair<const char*, ScriptedReply> cases[] = {
        {"connection closed", ScriptedReply::Close()},
        {"body that is not JSON", ScriptedReply::Bytes(502, "<html>bad gateway</html>", "text/html")},
    };
    for (const auto& [why, reply] : cases) {
        SCOPED_TRACE(why);
        // The previous case ends with a list kept in its service, so each case needs a new one to
        // start with nothing in memory.
        service = std::make_shared<ConfigServiceImp>(handler);
        server.ClearRequests();
        // Two bad replies, one for each of the next two calls. The third request falls through to
        // the regular route and finds the entry, which brings the count from 2 to 3.
        server.Script("GET", "/corva-configs", ScriptedReply(reply).Times(2));
        EXPECT_EQ(Await(service->GetConfig("video")), nullptr);
        EXPECT_EQ(Await(service->GetConfigs()), std::nullopt);
        EXPECT_EQ(Fetches(), 2u);
        EXPECT_TRUE(Await(service->GetConfig("video")));
        EXPECT_EQ(Fetches(), 3u);
    }
}

TEST_F(ConfigServiceImpTest, OfflineInAStartSceneGivesNullWithoutADialog) {
    engine::SceneManager::LoadScene("SplashScreen", [](engine::Scene&) {});
    engine::Runtime::Get().Step();
    engine::Network::SetReachability(engine::NetworkReachability::NotReachable);
    // Being offline gives null, not a fault, and nothing is kept: the same service finds the entry
    // once the network is back.
    EXPECT_EQ(Await(service->GetConfig("video")), nullptr);
    engine::Network::SetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
    EXPECT_TRUE(Await(service->GetConfig("video")));
}

TEST_F(ConfigServiceImpTest, AnEntryWithoutConfigDataIsNullAndSpoilsOnlyTheWholeList) {
    nlohmann::json entries = standin::DefaultConfigEntries();
    // Index 1 is the "forceUpdateText" entry, the one whose lookup gives null below.
    entries[1].erase("configData");
    server.Script(
        "GET", "/corva-configs",
        ScriptedReply::Json(200, {{"success", true}, {"data", {{"configs", entries}, {"total", 5}}}}));

    EXPECT_EQ(Await(service->GetConfig("forceUpdateText")), nullptr);
    EXPECT_TRUE(Await(service->GetConfig("downloadLink")));
    // Listing needs every entry to be readable, so one incomplete entry faults the whole call,
    // while a lookup by key depends only on its own entry.
    auto all = service->GetConfigs();
    RunUntilDone(all);
    EXPECT_TRUE(all.IsFaulted());
    // Neither the null entry nor the faulted listing discards the kept answer.
    EXPECT_EQ(Fetches(), 1u);
}

}  // namespace
}  // namespace lab
