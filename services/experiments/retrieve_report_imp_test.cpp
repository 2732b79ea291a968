#include "services/experiments/retrieve_report_imp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "infrastructure/data_fields.h"
#include "services/experiments/retrieve_experiment_imp.h"
#include "services/experiments/retrieve_experiment_service_installer.h"
#include "services/experiments/retrieve_report_service_installer.h"
#include "services/testing/client_test.h"
#include "standin/achievement_routes.h"
#include "standin/coin_wallet.h"

namespace lab {
namespace {

using standin::ScriptedReply;

// Numbers questions from one, so two texts give "A-r1" and "A-r2", the id form the questionnaire
// of experiment "A" uses. An empty text makes an unanswered question.
report::SubmitReportModel Answers(const std::vector<std::string>& texts) {
    report::SubmitReportModel model;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        report::ReportAnswerModel answer;
        answer.QuestionId = "A-r" + std::to_string(i + 1);
        answer.QuestionText = "پرسش " + std::to_string(i + 1);
        answer.Answer = texts[i];
        model.Questions.push_back(answer);
    }
    return model;
}

class RetrieveReportTest : public testing::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        service = std::make_shared<RetrieveReportImp>(dataManager, handler);
    }

    // Both helpers dereference the field's pointer, so a test may call them only while the field
    // holds a list.
    std::vector<std::string>& SentReports() { return *dataManager->GetValue<SentReportCache>().Value; }
    std::vector<AwardedBadge>& Awarded() { return *dataManager->GetValue<AwardedBadgeData>().Value; }

    std::shared_ptr<RetrieveReportImp> service;
};

TEST_F(RetrieveReportTest, TheQuestionnaireComesFromTheReportPathEveryTime) {
    auto content = Await(service->GetReportContent("A"));
    Await(service->GetReportContent("A"));

    ASSERT_TRUE(content);
    // Two reads, two requests: the client answers nothing from memory.
    EXPECT_EQ(Sent("/experiments-v2/A/1/report"), 2u);
    EXPECT_EQ(server().LastRequest()->method, "GET");
    ASSERT_EQ(content->Questions.size(), 3u);
    EXPECT_EQ(content->Questions[0].QuestionId, "A-r1");
    EXPECT_EQ(content->Questions[0].QuestionText, "هدف این آزمایش را با کلمات خودت بنویس.");
    EXPECT_EQ(content->Questions[0].Answer, "");
    EXPECT_FALSE(content->evaluated);

    server().Script("GET", "/experiments-v2/A/1/report", ScriptedReply::Close());
    EXPECT_TRUE(Fails(service->GetReportContent("A")));
    // A lost answer must surface as a failure here; false would claim that the student has not
    // answered.
    EXPECT_TRUE(Fails(service->HasReport("A")));
}

TEST_F(RetrieveReportTest, HasReportLooksAtTheFirstAnswerOnly) {
    struct Case {
        const char* why;
        nlohmann::json questions;
        bool has;
    };
    // The second row is the telling one: an answer exists, but not on the first question, so the
    // result is false. A missing or null answer has to parse as empty text, and missing questions
    // as an empty list.
    const Case cases[] = {
        {"first answered, second not",
         {{{"id", "1"}, {"answer", "آری"}}, {{"id", "2"}, {"answer", ""}}},
         true},
        {"first empty, second answered",
         {{{"id", "1"}, {"answer", ""}}, {{"id", "2"}, {"answer", "آری"}}},
         false},
        {"first without an answer", {{{"id", "1"}}}, false},
        {"first answer null", {{{"id", "1"}, {"answer", nullptr}}}, false},
        {"no questions", nlohmann::json::array(), false},
        {"questions absent", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        nlohmann::json body = {{"score", 0}, {"message", ""}, {"evaluated", false}};
        // A null in the table means the key is left out of the body, not sent as null.
        if (!c.questions.is_null()) body["questions"] = c.questions;
        server().Script("GET", "/experiments-v2/A/1/report", ScriptedReply::Json(200, body).Times(1));
        EXPECT_EQ(Await(service->HasReport("A")), c.has);
    }
}

TEST_F(RetrieveReportTest, ASubmitMarksTheExperimentOnceStoresItsBadgesAndLogsEachTime) {
    auto stored = Await(service->SendReports(
        Answers({"اندازه‌گیری نیرو", "فنر کشیده شد", "نیرو با کشیدگی"}), "A"));

    ASSERT_TRUE(stored);
    const auto request = server().RequestsTo("/experiments-v2/A/1/submit-report").at(0);
    EXPECT_EQ(request.method, "POST");
    // Index 1 is the second answer, hence "A-r2".
    EXPECT_EQ(
        request.Json()["questions"][1],
        (nlohmann::json{{"question_id", "A-r2"}, {"question_text", "پرسش 2"}, {"answer", "فنر کشیده شد"}}));
    EXPECT_EQ(stored->ExperimentId, "A");
    EXPECT_EQ(stored->Coin, 5);
    ASSERT_EQ(stored->Questions.size(), 3u);
    EXPECT_EQ(stored->Questions[2].Answer, "نیرو با کشیدگی");
    EXPECT_EQ(SentReports(), std::vector<std::string>{"A"});
    ASSERT_EQ(Awarded().size(), 1u);
    EXPECT_EQ(Awarded()[0].Badge.Id, standin::FirstExperimentBadgeId);
    EXPECT_EQ(log().Count(engine::LogLevel::Info, "new badge store"), 1u);
    // The server now holds the answers, so the first question comes back filled.
    EXPECT_TRUE(Await(service->HasReport("A")));

    // Sent again: no new badge, so the field keeps the last award; the id stays once.
    auto again = Await(service->SendReports(Answers({"الف", "ب", "پ"}), "A"));
    EXPECT_EQ(again->Coin, 0) << "the report's coins are granted once";
    EXPECT_EQ(SentReports(), std::vector<std::string>{"A"});
    // Looks through a second manager instead of the one the submit wrote to.
    EXPECT_EQ(NewDataManager()->GetValue<SentReportCache>().Value->size(), 1u);
    ASSERT_EQ(Awarded().size(), 1u);
    // One line from each submit, 1 + 1, though the second brought no badge.
    EXPECT_EQ(log().Count(engine::LogLevel::Info, "new badge store"), 2u);
    EXPECT_EQ(standin::CoinBalance(server().Store(), kUserId), standin::StartingCoins + 5);
}

TEST_F(RetrieveReportTest, ARejectedSubmitFailsAndMarksNothing) {
    const nlohmann::json badge = {{"id", "AW-9"}, {"badge", {{"name", "never"}}}};
    struct Case {
        const char* why;
        std::optional<ScriptedReply> reply;
    };
    // Without a script the server judges the empty middle answer itself. The 500 row carries a
    // body with a badge in it, so it passes only if the status is checked before anything is
    // stored.
    const Case cases[] = {
        {"an unanswered question, refused by the server", std::nullopt},
        {"a server error that carries a report",
         ScriptedReply::Json(500, {{"_id", "R"}, {"awardedBadges", {badge}}})},
        {"no answer", ScriptedReply::Close()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.reply) server().Script("POST", "/experiments-v2/A/1/submit-report", *c.reply);
        EXPECT_TRUE(Fails(service->SendReports(Answers({"پاسخ", "", "پاسخ"}), "A")));
        server().ClearScripts();
        // Gives a late write the chance to happen before the fields are checked.
        Settle();
        EXPECT_TRUE(SentReports().empty());
        EXPECT_TRUE(Awarded().empty());
        EXPECT_EQ(log().Count(engine::LogLevel::Info, "new badge store"), 0u);
    }
    // The refused answers began with a filled one, so a stored report would give true here.
    EXPECT_FALSE(Await(service->HasReport("A")));
}

TEST_F(RetrieveReportTest, ASubmitAnsweredAfterLogoutMarksNothing) {
    // The delay leaves time to clear the store while the reply is still on its way.
    server().Script("POST", "/experiments-v2/A/1/submit-report",
                    ScriptedReply::Delay(std::chrono::milliseconds(100)));
    auto sending = service->SendReports(Answers({"الف", "ب", "پ"}), "A");
    dataManager->RemoveAll();

    // The submit still succeeds, since the server took it; only the local marks are dropped.
    EXPECT_TRUE(Await(sending));
    EXPECT_TRUE(SentReports().empty());
    EXPECT_TRUE(Awarded().empty());
}

TEST_F(RetrieveReportTest, TheInstallersRegisterBothServicesOverTheLayer) {
    RetrieveExperimentServiceInstaller().InstallerService();
    RetrieveReportServiceInstaller().InstallerService();

    // dynamic_pointer_cast deduces its source type from a shared_ptr, so the lookup result is
    // converted to one first.
    ASSERT_TRUE(std::dynamic_pointer_cast<RetrieveExperimentImp>(std::shared_ptr<RetrieveExperimentService>(
        ServiceLocator::FindService<RetrieveExperimentService>())));
    auto reports = ServiceLocator::FindService<RetrieveReportService>();
    ASSERT_TRUE(dynamic_cast<RetrieveReportImp*>(reports.get()));
    EXPECT_EQ(Await(reports->GetReportContent("B"))->Questions.size(), 3u) << "over the installed pipeline";
    EXPECT_EQ(
        log().Count(engine::LogLevel::Info, "service with RetrieveReportService installed successfully"), 1u);
}

}  // namespace
}  // namespace lab
