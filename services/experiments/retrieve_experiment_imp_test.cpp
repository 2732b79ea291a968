/*
 * Checks the experiment client against a scripted server: which source answers online and offline,
 * which replies reach the stored list, and what a clear during a request does. The store update is
 * queued and a fetch does not wait for it, so the tests call Settle before they look at the
 * copies.
 */
#include "services/experiments/retrieve_experiment_imp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "infrastructure/data_fields.h"
#include "services/testing/client_test.h"
#include "standin/experiment_catalog.h"

namespace lab {
namespace {

using standin::ScriptedReply;

class RetrieveExperimentTest : public testing::ClientTest {
  protected:
    void SetUp() override {
        // The base set-up has to run first, because the service's constructor looks up the data
        // manager and throws without one.
        ClientTest::SetUp();
        service = std::make_shared<RetrieveExperimentImp>(engine::Dispatcher::Main());
    }

    std::vector<ExperimentModel>& Copies() { return *dataManager->GetValue<OfflineExperiment>().Value; }

    // Serves experiment A under another title from now on.
    void RetitleOnServer(const std::string& title) {
        // Changes a copy of the catalogue entry and writes it back under the same key, so later
        // requests see the new title.
        auto entry = *standin::FindExperiment(server().Store(), "A");
        entry["record"]["currentVersionData"]["title"] = title;
        server().Store().PutJson(standin::ExperimentsTable, "A", entry);
    }

    std::shared_ptr<RetrieveExperimentImp> service;
};

TEST_F(RetrieveExperimentTest, OnlineTheServerIsAlwaysAskedAndOnlyTheFirstAnswerIsStored) {
    auto experiment = Await(service->GetExperimentById("A"));

    ASSERT_TRUE(experiment);
    EXPECT_EQ(server().LastRequest()->method, "GET");
    EXPECT_EQ(server().LastRequest()->target, "/experiments-v2/A");
    EXPECT_EQ(experiment->Id, "A");
    EXPECT_EQ(experiment->CurrentVersionData.Title, "نیروسنج");
    EXPECT_EQ(experiment->Course.Name, "فیزیک");
    ASSERT_EQ(experiment->Rewards.Missions.size(), 3u);
    EXPECT_EQ(experiment->Rewards.Report.Coin, 5);
    EXPECT_EQ(experiment->Rewards.Report.TeacherCoin, 10);
    EXPECT_EQ(experiment->Rewards.Report.TeacherDiamond, 2);
    EXPECT_EQ(experiment->Versions.size(), 1u);
    Settle();
    ASSERT_EQ(Copies().size(), 1u);

    // With a new title on the server, the second fetch shows both which source answered and
    // whether the stored entry was overwritten.
    RetitleOnServer("نیروسنج ۲");
    auto again = Await(service->GetExperimentById("A"));
    EXPECT_EQ(again->CurrentVersionData.Title, "نیروسنج ۲") << "online the server answers";
    Settle();
    ASSERT_EQ(Copies().size(), 1u) << "appended once";
    EXPECT_EQ(Copies()[0].CurrentVersionData.Title, "نیروسنج") << "and never replaced";
    // Read through a second data manager, so the entry must have been persisted and not just held
    // in the first one's memory.
    const auto restored = NewDataManager()->GetValue<OfflineExperiment>().Value;
    ASSERT_EQ(restored->size(), 1u);
    EXPECT_EQ(restored->at(0).Rewards.Report.TeacherCoin, 10);
}

TEST_F(RetrieveExperimentTest, OfflineOnlyAStoredCopyAnswersAndNothingIsSent) {
    Await(service->GetExperimentById("A"));
    Settle();
    // Forgets the first fetch, so the count of 0 below covers only the offline calls.
    server().ClearRequests();
    SetOnline(false);

    auto stored = Await(service->GetExperimentById("A"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->CurrentVersionData.Title, "نیروسنج");
    // "B" was never fetched, so it has no copy and the call takes the server path, which fails
    // offline.
    EXPECT_TRUE(Fails(service->GetExperimentById("B")));
    EXPECT_EQ(server().RequestCount(), 0u);
    EXPECT_EQ(Copies().size(), 1u);
}

TEST_F(RetrieveExperimentTest, OnlyASuccessfulAnswerWithAnIdIsStored) {
    struct Case {
        const char* why;
        ScriptedReply reply;
        bool fails;
    };
    // The last row is a successful reply, so the caller does get the model; only its empty id
    // keeps it out of the store.
    const Case cases[] = {
        {"an error body", ScriptedReply::Json(404, {{"message", "experiment not found"}}), true},
        {"a server error that looks like an experiment", ScriptedReply::Json(500, {{"_id", "A"}}), true},
        {"no answer", ScriptedReply::Close(), true},
        {"not JSON", ScriptedReply::Bytes(200, "<html>busy</html>", "text/html"), true},
        {"a success without an id", ScriptedReply::Json(200, {{"slug", "nameless"}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        server().Script("GET", "/experiments-v2/A", c.reply);
        auto fetching = service->GetExperimentById("A");
        if (c.fails) {
            EXPECT_TRUE(Fails(fetching));
        } else {
            EXPECT_EQ(Await(fetching)->Slug, "nameless");
        }
        // Drops this row's reply so that it cannot answer for the next row.
        server().ClearScripts();
        Settle();
        EXPECT_TRUE(Copies().empty());
    }
}

TEST_F(RetrieveExperimentTest, AnAnswerArrivingAfterLogoutIsNotStored) {
    // The reply is held back for 100 ms so that RemoveAll runs while the request is still under
    // way.
    server().Script("GET", "/experiments-v2/A", ScriptedReply::Delay(std::chrono::milliseconds(100)));
    auto fetching = service->GetExperimentById("A");
    dataManager->RemoveAll();

    // The caller still receives the experiment; the clear cancels only the storing.
    EXPECT_TRUE(Await(fetching));
    Settle();
    EXPECT_TRUE(Copies().empty());
    EXPECT_TRUE(NewDataManager()->GetValue<OfflineExperiment>().Value->empty());
}

}  // namespace
}  // namespace lab
