// The demo scripts of both editions (app/demo/*.script, which scripts/demo runs on the executables)
// run here through the terminal driver against the in-process stand-in and its demo data: every
// step waits on what the screen shows, and the stand-in's request log tells the road taken.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/scripted_session_fixture.h"
#include "engine/content/content_catalog.h"
#include "engine/core/object.h"
#include "engine/testing/test_support.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/data_fields.h"
#include "menus/achievements/single_achievement_presenter.h"
#include "menus/report_card/karname_presenters.h"
#include "standin/account_routes.h"
#include "standin/world_routes.h"

namespace lab {
namespace {

class DemoScriptTest : public testing::ScriptedSessionTest {
  protected:
    // The code scripts/demo's stand-in issues, which the scripts type.
    static constexpr const char* kDemoCode = "12345";
    // The consumer registered before the run, who signs in after the new one logged out.
    static constexpr const char* kSecondConsumer = "u-consumer-2";

    standin::StandInServer::Options StandInOptions() const override {
        standin::StandInServer::Options options;
        options.fixedOneTimeCode = kDemoCode;
        return options;
    }

    void SetUp() override {
        ScriptedSessionTest::SetUp();
        // As scripts/demo publishes it: the sample experiment at the size its offer shows.
        standin::ContentShelf shelf(server().Store());
        standin::PublishOptions options;
        options.padToBytes = 4194304;
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content" / kSampleExperimentKey,
                                      kSampleBundle, options);
    }

    static std::string DemoScript(std::string_view name) {
        return engine::testing::ReadFile(engine::testing::SourceDir() / "app/demo" / name);
    }

    // "METHOD /path" of every request the stand-in recorded, oldest first.
    std::vector<std::string> RequestLines() const {
        std::vector<std::string> lines;
        for (const auto& request : const_cast<DemoScriptTest*>(this)->server().Requests())
            lines.push_back(request.method + " " + request.path);
        return lines;
    }

    // Each of `expected` appears in the request log after the one before it.
    void ExpectInOrder(const std::vector<std::string>& expected) const {
        const auto lines = RequestLines();
        std::size_t at = 0;
        for (const auto& wanted : expected) {
            while (at < lines.size() && lines[at] != wanted) ++at;
            ASSERT_LT(at, lines.size()) << "no " << wanted << " after the steps before it\n"
                                        << ::testing::PrintToString(lines);
            ++at;
        }
    }
};

TEST_F(DemoScriptTest, TheSchoolDemoRunsFromAFreshInstallThroughTheSampleEveryTabAndAComment) {
    ASSERT_EQ(Run(AppVariant::School, DemoScript("school.script"), {}, 400000), 0) << out.str();
    LetDownloadsLand();
    ExpectInOrder({"POST /auth/login", "GET /user-profile", "GET /courses", "GET /roadmap-v2", "HEAD /health",
                   "GET /storage/addressables/catalog.json",
                   std::string("GET /storage/addressables/") + kSampleBundle, "GET /experiments-v2/S",
                   "GET /experiments-v2/S/1/mission", "GET /experiments-v2/S/test/1",
                   "POST /experiments-v2/S/1/mission/complete", "POST /experiments-v2/S/test/1/submit",
                   "POST /experiments-v2/S/1/submit-report", "POST /achievement/redeem",
                   "POST /experiments-v2/0/1/mission/comment"});
    const auto completions = server().RequestsTo("/experiments-v2/S/1/mission/complete");
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].Json(), (nlohmann::json{{"itemType", "3d"}}));
    // The feedback list's rows stand for the courses, the first for all of them.
    const auto comments = server().RequestsTo("/experiments-v2/0/1/mission/comment");
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].Json(),
              (nlohmann::json{{"comment_text", "آزمایش چگالی را دوست داشتم"}, {"star", 4}}));
    ExpectNoSecretLogged({kDemoCode});
}

// The new consumer's road ends in a log-out; the consumer registered earlier who signs in next on
// the same phone finds nothing of the first one: no content, no stored choice, no report-card row,
// no badge, and not one request that carries the first one's sign-in.
TEST_F(DemoScriptTest, TheConsumerDemoSignsUpRunsTheSampleAndLogsOutAndASecondConsumerFindsNothingOfIt) {
    // The first consumer's tokens, as the stand-in issued them, seen while its session lasts.
    std::set<std::string> firstTokens;
    int frame = 0;
    const auto watchSessions = [&] {
        if (++frame % 200 != 0) return;
        for (const auto& [refreshToken, value] : server().Store().Entries(standin::SessionsTable)) {
            const auto session = nlohmann::json::parse(value, nullptr, false);
            if (!session.is_object() || session.value("subject", "") == kSecondConsumer) continue;
            firstTokens.insert(refreshToken);
            firstTokens.insert(session.value("accessToken", ""));
        }
    };
    ASSERT_EQ(Run(AppVariant::Consumer, DemoScript("consumer.script"), watchSessions, 600000), 0)
        << out.str();
    LetDownloadsLand();

    const std::string experiment = "/experiments-v2/" + std::string(standin::NewtonExperimentId);
    ExpectInOrder({"POST /users", "GET /world", "HEAD /health", "GET /storage/addressables/catalog.json",
                   std::string("GET /storage/addressables/") + kSampleBundle, "GET " + experiment,
                   "GET " + experiment + "/1/mission", "GET " + experiment + "/test/1",
                   "POST " + experiment + "/1/mission/complete", "POST " + experiment + "/test/1/submit",
                   "POST " + experiment + "/1/submit-report", "DELETE /users/logout", "POST /auth/login",
                   "GET /world"});
    const auto completions = server().RequestsTo(experiment + "/1/mission/complete");
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].Json(), (nlohmann::json{{"itemType", "3d"}}));

    const auto requests = server().Requests();
    const auto logout = std::find_if(requests.begin(), requests.end(), [](const standin::RecordedRequest& r) {
        return r.path == "/users/logout";
    });
    ASSERT_NE(logout, requests.end());
    for (auto request = requests.begin(); request != logout; ++request)
        if (request->Header("Authorization").starts_with("Bearer "))
            firstTokens.insert(request->Header("Authorization").substr(7));
    firstTokens.erase("");
    ASSERT_FALSE(firstTokens.empty());
    for (auto request = std::next(logout); request != requests.end(); ++request) {
        const std::string line = request->method + " " + request->target;
        for (const auto& token : firstTokens) {
            EXPECT_EQ(request->Header("Authorization").find(token), std::string::npos) << line;
            EXPECT_EQ(request->body.find(token), std::string::npos) << line;
        }
        // The detail panel fetches its experiment when it opens.
        EXPECT_NE(request->path, experiment) << "a panel opened after the log-out";
    }

    EXPECT_EQ(testing::StoredValue<UserId>().value_or(""), kSecondConsumer);
    const auto downloaded = testing::StoredValue<DownloadedExperiment>();
    EXPECT_TRUE(!downloaded || downloaded->empty());
    const auto cache = engine::ContentCatalog::cacheFolder();
    if (std::filesystem::exists(cache)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(cache)) {
            EXPECT_FALSE(entry.is_regular_file()) << "still cached: " << entry.path();
        }
    }
    for (auto* row : engine::FindObjectsOfType<SingleKaranmePresenter>())
        ADD_FAILURE() << "a report-card row: " << engine::UiDriver::PathOf(row->gameObject());
    int badges = 0;
    for (auto* badge : engine::FindObjectsOfType<SingleAchievementPresenter>()) {
        ++badges;
        auto* earned = badge->activate.Get();
        EXPECT_FALSE(earned && earned->activeSelf()) << engine::UiDriver::PathOf(badge->gameObject());
    }
    EXPECT_GT(badges, 0);
    ExpectNoSecretLogged({kDemoCode});
    ExpectNoSecretLogged(std::vector<std::string>(firstTokens.begin(), firstTokens.end()));
}

// A route that fails mid-run ends the run at the step that waited for what it would have shown,
// naming that step and its line of the script.
TEST_F(DemoScriptTest, ARouteThatFailsMidRunEndsTheRunNamingTheStepAndItsLine) {
    server().Script("HEAD", "/health", standin::ScriptedReply::Json(500, {}));
    server().Script("GET", "/health", standin::ScriptedReply::Json(500, {}));
    expectTimeout = 5.0;
    const std::string script = DemoScript("school.script");
    EXPECT_EQ(Run(AppVariant::School, script, {}, 400000), 1) << out.str();
    // The road to the download offer probes the server first.
    const std::string step = "expect 4مگابایت";
    const auto at = script.find(step);
    ASSERT_NE(at, std::string::npos);
    const auto line = std::count(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
    EXPECT_THAT(err.str(),
                ::testing::HasSubstr("(script line " + std::to_string(line) + ": " + step + ") failed"))
        << err.str();
    EXPECT_TRUE(server().RequestsTo("/storage/addressables/" + std::string(kSampleBundle)).empty());
}

}  // namespace
}  // namespace lab
