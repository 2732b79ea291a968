// Shared by the scripted app sessions: either variant started as the executables start it, driven
// by the terminal driver's commands on the in-process stand-in, whose one-time codes reach the
// phone as text messages.
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_variant.h"
#include "app/terminal_driver.h"
#include "app_shell/content_delivery/addressable_boot_strap.h"
#include "app_shell/startup/signed_in_student.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/net/transfer_pump.h"
#include "engine/serial/scene_document.h"
#include "engine/testing/test_support.h"
#include "infrastructure/data_fields.h"
#include "standin/account_routes.h"
#include "standin/content_pack.h"
#include "standin/content_shelf.h"
#include "standin/course_routes.h"
#include "testing/lab_test.h"

namespace lab::testing {

class ScriptedSessionTest : public LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        engine::SceneDocument::InstallSceneResolver();
    }

    standin::StandInServer::Options StandInOptions() const override {
        standin::StandInServer::Options options;
        options.fixedOneTimeCode = kFixedCode;
        return options;
    }

    static constexpr const char* kFixedCode = "24680";

    // A school student's first start up to the profile check: three slides, the with-school page,
    // the number in Persian digits, the code the stand-in sent.
    static std::string FreshSchoolSignIn() {
        return std::string(
                   "expect آزمایشگاه در جیب شما\ntap بعدی\ntap بعدی\ntap ورود\ntoggle WithSchool on\n"
                   "tap ادامه\ntype NumberField ۰۹۱۲۱۱۱۱۱۱۱\ntap دریافت کد\nexpect تأیید شماره "
                   "موبایل\nsms ") +
               kFixedCode + "\ntype CodeInput " + kFixedCode +
               "\ntap تأیید\nexpect اطلاعات شما را درست وارد کرده‌ایم؟\n";
    }

    // Starts the variant's first scene and runs the script to its end; the driver's exit code.
    // `everyFrame` runs after each frame.
    int Run(AppVariant variant, const std::string& script, const std::function<void()>& everyFrame = {},
            int maxFrames = 20000) {
        // As the executables start: the content hooks are set before the first scene.
        AddressableBootStrap::Init();
        engine::SceneManager::LoadScene(std::string(FirstSceneName(variant)));
        TerminalSettings settings;
        settings.scripted = true;
        // Frames here run on a fake clock; the stand-in answers in wall time.
        settings.expectTimeout = expectTimeout;
        // A page's loading overlay may stay up a few seconds after its content shows: a tap it
        // covers waits for it to go.
        settings.retryTimeout = 10.0;
        TerminalDriver driver(out, err, settings);
        if (!driver.LoadScript(script)) return -1;
        // The codes the stand-in issues reach the phone as text messages, which the script reads
        // before it types them.
        standin::SetOneTimeCodeAnnouncer([&driver](const std::string& phoneNumber, const std::string& code) {
            driver.DeliverMessage("one-time code for " + phoneNumber + ": " + code);
        });
        for (int i = 0; i < maxFrames && driver.Tick(); ++i) {
            engine::Runtime::Get().Step();
            if (everyFrame) everyFrame();
        }
        standin::SetOneTimeCodeAnnouncer(nullptr);
        return driver.exitCode();
    }

    // Neither the code, the stored tokens nor any of `others` reach a log line.
    void ExpectNoSecretLogged(const std::vector<std::string>& others = {}) {
        std::vector<std::string> secrets = {kFixedCode, StoredValue<AccessToken>().value_or("?"),
                                            StoredValue<RefreshToken>().value_or("?")};
        secrets.insert(secrets.end(), others.begin(), others.end());
        const std::string baseUrl = server().BaseUrl();  // its port may hold the code's digits
        for (const auto& line : log().Lines()) {
            std::string text = line.text;
            for (auto at = text.find(baseUrl); at != std::string::npos; at = text.find(baseUrl, at))
                text.erase(at, baseUrl.size());
            for (const auto& secret : secrets) {
                if (secret.empty()) continue;
                EXPECT_EQ(text.find(secret), std::string::npos) << "logged: " << line.text;
            }
        }
    }

    // The sample experiment as the road map's one entry (physics, and so on the "همه" page too),
    // with the experiment `experimentId` behind its detail panel, `progress` steps done (each opens
    // the next of the panel's cards) and its bundle on the content shelf padded to `bytes`.
    void PutSampleOnTheRoadMap(std::uint64_t bytes, const std::string& experimentId = "A", int progress = 0) {
        nlohmann::json entry = standin::DefaultRoadmap()[0];
        entry["id"] = kSampleRoadmapId;
        entry["experimentId"] = experimentId;
        entry["unique_name"] = kSampleExperimentKey;
        entry["title"] = "آزمایش نمونه";
        entry["progress"] = progress;
        server().Store().PutJson(standin::RoadmapTable, kSampleRoadmapId, entry);
        PublishSample(bytes);
    }

    // The sample experiment's bundle on the content shelf, padded to `bytes`.
    void PublishSample(std::uint64_t bytes) {
        standin::ContentShelf shelf(server().Store());
        standin::PublishOptions options;
        options.padToBytes = bytes;
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content" / kSampleExperimentKey,
                                      kSampleBundle, options);
    }

    // The road map's card pictures are downloads of their own, and a card rebuilt or left meanwhile
    // does not take its download along: every transfer ends, and its continuation runs, before the
    // test does.
    void LetDownloadsLand() {
        EXPECT_TRUE(RunUntil(
            [] {
                return !engine::detail::TransferPump::Exists() ||
                       engine::detail::TransferPump::Get().RunningCount() == 0;
            },
            30.0));
        Step(3);
    }

    // The catalogue and the sample bundle were each fetched once, with the stored sign-in's bearer.
    void ExpectTheBearerOnEveryContentRequest() {
        const std::string token = StoredValue<AccessToken>().value_or("");
        ASSERT_FALSE(token.empty());
        for (const std::string& path : {std::string("/storage/addressables/catalog.json"),
                                        std::string("/storage/addressables/") + kSampleBundle}) {
            const auto requests = server().RequestsTo(path);
            ASSERT_EQ(requests.size(), 1u) << path;
            EXPECT_EQ(requests[0].Header("Authorization"), "Bearer " + token) << path;
        }
    }

    static constexpr const char* kSampleRoadmapId = "rm-sample";
    static constexpr const char* kSampleBundle = "samplelab.bundle";

    // How long an expect waits for its text.
    double expectTimeout = 60.0;
    std::ostringstream out;
    std::ostringstream err;
};

}  // namespace lab::testing
