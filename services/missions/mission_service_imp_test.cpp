#include "services/missions/mission_service_imp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/http/check_internet_connection_imp.h"
#include "services/missions/cache_request_imp.h"
#include "services/missions/cache_request_service_installer.h"
#include "services/missions/mission_service_installer.h"
#include "services/testing/client_test.h"
#include "standin/achievement_routes.h"
#include "standin/coin_wallet.h"

namespace lab {
namespace {

using standin::ScriptedReply;

// The "stored-" id tells a copy from a server answer, whose id for experiment A is "missions-A".
RetrieveMissionModel StoredCopy(const std::string& experimentId, int totalCoin) {
    RetrieveMissionModel missions;
    missions.Id = "stored-" + experimentId;
    missions.ExperimentId = experimentId;
    missions.TotalCoin = totalCoin;
    return missions;
}

std::vector<std::string> ExperimentIds(const std::vector<RetrieveMissionModel>& list) {
    std::vector<std::string> ids;
    for (const auto& missions : list) ids.push_back(missions.ExperimentId);
    return ids;
}

class MissionServiceTest : public testing::ClientTest {
  protected:
    // The queue is built by hand and not registered with the ServiceLocator, so tests that need
    // the installed one call Restart or run the installer themselves.
    void SetUp() override {
        ClientTest::SetUp();
        queue = std::make_shared<CacheRequestImp>(nullptr, dataManager, handler);
        service = std::make_shared<MissionServiceImp>(handler, dataManager, queue);
    }

    // Both accessors return the live list of the current `dataManager`. Assigning to the result
    // changes the contents in place, so the service, which holds the same list, sees the change.
    // After Restart they return the new store's lists.
    std::vector<RetrieveMissionModel>& Copies() { return *dataManager->GetValue<OfflineMissions>().Value; }
    std::vector<RequestCacheModel>& Queued() { return *dataManager->GetValue<RequestCache>().Value; }
    std::size_t Completions(const std::string& experimentId = "A") {
        return Sent("/experiments-v2/" + experimentId + "/1/mission/complete");
    }

    std::shared_ptr<CacheRequestImp> queue;
    std::shared_ptr<MissionServiceImp> service;
};

TEST_F(MissionServiceTest, OnlineTheServerIsAlwaysAskedAndItsAnswerReplacesTheCopyAtTheEnd) {
    auto& copies = Copies();
    // Starts with A in front, so that an update in place, [A, B], can be told from the expected
    // move to the end, [B, A].
    copies = {StoredCopy("A", 1), StoredCopy("B", 2)};

    auto missions = Await(service->RetrieveMission("A"));

    ASSERT_TRUE(missions);
    EXPECT_EQ(server().LastRequest()->method, "GET");
    EXPECT_EQ(server().LastRequest()->target, "/experiments-v2/A/1/mission");
    EXPECT_EQ(missions->Id, "missions-A");
    EXPECT_EQ(missions->TotalCoin, 120);
    EXPECT_EQ(missions->TotalTime, 1020) << "seconds, as the server sends them";
    ASSERT_EQ(missions->Items.size(), 3u);
    EXPECT_EQ(missions->Items[2].Type, "cube");
    EXPECT_FALSE(missions->Items[2].Completed);
    // RetrieveMission doesn't wait for its write to the store, so the pending work has to finish
    // before the folder is read.
    Settle();
    EXPECT_EQ(ExperimentIds(copies), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(copies.back().TotalCoin, 120);
    // Reads through a fresh store, since the live list would show the new order even if nothing
    // had been written.
    EXPECT_EQ(ExperimentIds(*NewDataManager()->GetValue<OfflineMissions>().Value),
              (std::vector<std::string>{"B", "A"}))
        << "written through";
}

TEST_F(MissionServiceTest, OfflineOnlyACopyOfThatExperimentAnswers) {
    struct Case {
        const char* why;
        std::vector<RetrieveMissionModel> copies;
        bool answered;
    };
    // The matching copy stands second in its list, so answering with the first entry would fail
    // the case.
    const Case cases[] = {
        {"a copy of the experiment", {StoredCopy("B", 2), StoredCopy("A", 1)}, true},
        {"copies of other experiments only", {StoredCopy("B", 2)}, false},
        {"no copies at all", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Copies() = c.copies;
        SetOnline(false);
        auto retrieving = service->RetrieveMission("A");
        if (c.answered) {
            auto missions = Await(retrieving);
            ASSERT_TRUE(missions);
            EXPECT_EQ(missions->Id, "stored-A");
        } else {
            EXPECT_TRUE(Fails(retrieving));
        }
        // Holds for the failing cases too: offline, the request is given up before it reaches the
        // server.
        EXPECT_EQ(server().RequestCount(), 0u);
        EXPECT_EQ(Copies().size(), c.copies.size());
    }
}

TEST_F(MissionServiceTest, OnlyASuccessfulAnswerNamingItsExperimentBecomesACopy) {
    struct Case {
        const char* why;
        ScriptedReply reply;
        bool fails;
    };
    // The 500 answer names experiment A, so its status alone must keep it from becoming a copy.
    // The last case is the reverse: a good status without an experiment id, returned to the caller
    // but not stored.
    const Case cases[] = {
        {"an error body", ScriptedReply::Json(404, {{"message", "experiment not found"}}), true},
        {"a server error",
         ScriptedReply::Json(500, {{"experimentId", "A"}, {"items", nlohmann::json::array()}}), true},
        {"no answer", ScriptedReply::Close(), true},
        {"a success without its experiment", ScriptedReply::Json(200, {{"id", "m"}, {"totalCoin", 3}}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Set again for each case, so that a copy replaced in one case can't hide or cause a
        // failure in the next.
        Copies() = {StoredCopy("A", 1)};
        // Unlimited: the client tries a closed connection once more.
        server().Script("GET", "/experiments-v2/A/1/mission", c.reply);
        auto retrieving = service->RetrieveMission("A");
        if (c.fails) {
            EXPECT_TRUE(Fails(retrieving));
        } else {
            EXPECT_EQ(Await(retrieving)->TotalCoin, 3);
        }
        // Gives a mistaken write time to happen; checking at once could pass too early.
        Settle();
        server().ClearScripts();
        ASSERT_EQ(Copies().size(), 1u);
        EXPECT_EQ(Copies()[0].Id, "stored-A") << "the copy is left as it was";
    }
}

TEST_F(MissionServiceTest, AConfirmedCompletionGivesItsRewardsAndStoresAwardedBadges) {
    auto first = Await(service->MissionCompleted("A", "3d"));

    ASSERT_TRUE(first);
    const auto request = server().RequestsTo("/experiments-v2/A/1/mission/complete").at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.Json(), (nlohmann::json{{"itemType", "3d"}}));
    EXPECT_TRUE(first->iscomplete);
    EXPECT_EQ(first->rewardCoin, 30);
    EXPECT_EQ(first->rewardDiamon, 1);
    EXPECT_EQ(first->time, 300);
    ASSERT_TRUE(first->AwardedBadge);
    ASSERT_EQ(first->AwardedBadge->size(), 1u);
    // Read without a Settle first, because the service awaits the badge write before it returns.
    const auto& awarded = *dataManager->GetValue<AwardedBadgeData>().Value;
    ASSERT_EQ(awarded.size(), 1u) << "stored before the call returned";
    EXPECT_EQ(awarded[0].Badge.Id, standin::FirstExperimentBadgeId);
    EXPECT_EQ(awarded[0].UserId, kUserId);

    auto second = Await(service->MissionCompleted("A", "ar"));
    EXPECT_TRUE(second->iscomplete);
    EXPECT_EQ(second->rewardCoin, 40);
    ASSERT_TRUE(second->AwardedBadge);
    // Present but empty: an online answer sets the list even when no badge was awarded, while a
    // queued completion leaves it absent.
    EXPECT_TRUE(second->AwardedBadge->empty());
    ASSERT_EQ(dataManager->GetValue<AwardedBadgeData>().Value->size(), 1u)
        << "an empty award list stores nothing";
    EXPECT_EQ(dataManager->GetValue<AwardedBadgeData>().Value->at(0).Badge.Id,
              standin::FirstExperimentBadgeId);

    // The server's own balance must agree with the rewards reported: 30 for "3d" plus 40 for "ar"
    // makes 70.
    EXPECT_EQ(standin::CoinBalance(server().Store(), kUserId), standin::StartingCoins + 70);
    // The items come as "3d", "ar", "cube"; the first two were completed above, so only the third
    // is still open.
    auto missions = Await(service->RetrieveMission("A"));
    EXPECT_TRUE(missions->Items[0].Completed && missions->Items[1].Completed);
    EXPECT_FALSE(missions->Items[2].Completed);
}

TEST_F(MissionServiceTest, ACompletionTheServerDidNotConfirmFailsAndStoresNothing) {
    const nlohmann::json badge = {{"id", "AW-9"}, {"badge", {{"name", "never"}}}};
    struct Case {
        const char* why;
        ScriptedReply reply;
    };
    // The 301 and "no item" answers both carry a badge, so storing badges before checking the
    // status or the item would show up below. 301 is the lowest status that RequireSuccess
    // refuses.
    const Case cases[] = {
        {"status 301", ScriptedReply::Json(301, {{"item", {{"coin", 5}}}, {"awardedBadges", {badge}}})},
        {"status 500", ScriptedReply::Json(500, {{"message", "boom"}})},
        {"no answer", ScriptedReply::Close()},
        {"no item", ScriptedReply::Json(200, {{"message", "ok"}, {"awardedBadges", {badge}}})},
        {"not JSON", ScriptedReply::Bytes(200, "<html>busy</html>", "text/html")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        server().Script("POST", "/experiments-v2/A/1/mission/complete", c.reply);
        EXPECT_TRUE(Fails(service->MissionCompleted("A", "3d")));
        server().ClearScripts();
        EXPECT_TRUE(dataManager->GetValue<AwardedBadgeData>().Value->empty());
        // Queueing depends on connectivity before the call, not on its outcome, so a failed post
        // leaves nothing to replay.
        EXPECT_TRUE(Queued().empty()) << "an online failure is not queued";
    }
}

TEST_F(MissionServiceTest, OfflineACompletionIsQueuedInItsStoredFormOrFailsWithoutAQueue) {
    SetOnline(false);
    // Succeeds although nothing was sent: offline, a queued completion is a normal result, told
    // apart by iscomplete.
    auto result = Await(service->MissionCompleted("A", "cube"));

    ASSERT_TRUE(result);
    EXPECT_FALSE(result->iscomplete);
    EXPECT_EQ(result->rewardCoin + result->rewardDiamon + result->time, 0);
    EXPECT_FALSE(result->AwardedBadge);
    EXPECT_EQ(server().RequestCount(), 0u);
    EXPECT_EQ(Queued().size(), 1u);
    // Compares the text in the data folder, because a later run has to read this form. Both sides
    // are parsed first, so spacing and key order don't matter.
    EXPECT_EQ(
        engine::JsonModel::ParseText(
            DataFieldStorage::InFolder(dataFolder().Path())->GetString("RequestCache")),
        engine::JsonModel::ParseText(
            R"([{"url":"/experiments-v2/A/1/mission/complete","data":{"itemType":"cube"},"method":{"Method":"POST"}}])"));

    // Still offline and over the same store, but without a queue: the call must fail, and the
    // entry queued earlier must remain the only one.
    auto consumer = std::make_shared<MissionServiceImp>(handler, dataManager, nullptr);
    EXPECT_TRUE(Fails(consumer->MissionCompleted("A", "3d")));
    EXPECT_EQ(Queued().size(), 1u);
}

// The queue over a real connectivity watch, as start-up installs it.
class CacheRequestTest : public MissionServiceTest {
  protected:
    // A new run of the app over the same data folder: a new store, watch and queue.
    void Restart() {
        // The root object outlives the simulated restart, so the old watch is removed by hand. The
        // two services are unregistered because the locator keeps the first registration and drops
        // a later one.
        engine::Object::DestroyImmediate(root().GetComponent<CheckInternetConnectionImp>());
        ServiceLocator::UnRegister<CacheRequestService>();
        ServiceLocator::UnRegister<IDataManager>();
        dataManager = NewDataManager();
        ServiceLocator::RegisterService<IDataManager>(dataManager);
        // The watch must exist before the queue's installer runs, since the installer throws
        // without one.
        root().AddComponent<CheckInternetConnectionImp>();
        CacheRequestServiceInstaller().InstallerService();
        queue = std::dynamic_pointer_cast<CacheRequestImp>(
            std::shared_ptr<CacheRequestService>(ServiceLocator::FindService<CacheRequestService>()));
        ASSERT_TRUE(queue);
        // The old service still holds the previous store's list and queue, so it has to be
        // replaced as well.
        service = std::make_shared<MissionServiceImp>(handler, dataManager, queue);
    }

    // Queues one completion per type, in the given order, and leaves the client online again.
    // Nothing is posted by the service itself, because it sees no network during the calls.
    void QueueOffline(const std::vector<std::string>& types, const std::string& experimentId = "A") {
        SetOnline(false);
        for (const auto& type : types) Await(service->MissionCompleted(experimentId, type));
        SetOnline(true);
    }

    // The item types of the completions that reached the server, in order of arrival and for any
    // experiment. A repeated post appears twice, which lets tests check order and duplicates
    // together.
    std::vector<std::string> PostedTypes() {
        std::vector<std::string> types;
        for (const auto& request : server().Requests()) {
            if (request.path.ends_with("/mission/complete")) types.push_back(request.Json()["itemType"]);
        }
        return types;
    }

    // Reports connectivity to the queue directly, without waiting for the watch, and returns once
    // the replay has ended. It expects the replay to finish, not that its entries were accepted.
    void Replay() {
        queue->OnInterConnectionStatusChanged(true);
        EXPECT_TRUE(RunUntilDone(queue->Replaying()));
    }
};

TEST_F(CacheRequestTest, AfterARestartWithNetworkTheQueueIsPostedInOrderAboutFiveSecondsLater) {
    QueueOffline({"3d", "ar"});
    Restart();
    ASSERT_EQ(Queued().size(), 2u) << "restored from the data folder";

    // Just short of the five seconds: a queue that posted as soon as it was installed would fail
    // here.
    Advance(4.9);
    EXPECT_EQ(Completions(), 0u);
    ASSERT_TRUE(RunUntil([&] { return Queued().empty(); }, 5.0));

    EXPECT_EQ(PostedTypes(), (std::vector<std::string>{"3d", "ar"}));
    // The stored entry holds only url, data and method, so the authorization has to be added when
    // it is replayed.
    EXPECT_EQ(server().RequestsTo("/experiments-v2/A/1/mission/complete").at(0).Header("Authorization"),
              std::string("Bearer ") + kToken);
    EXPECT_TRUE(NewDataManager()->GetValue<RequestCache>().Value->empty()) << "written through";
    // Lets more time pass after the queue has emptied, so a second round of posts would be
    // counted.
    Advance(11.0);
    EXPECT_EQ(PostedTypes().size(), 2u) << "once each";
}

TEST_F(CacheRequestTest, AnEntryLeavesTheQueueOnlyOnAStatusBelow300) {
    struct Case {
        const char* why;
        ScriptedReply reply;
        bool stays;
    };
    // 299 and 300 mark the two sides of the limit. The queue is stricter than RequireSuccess,
    // which accepts 300 and refuses from 301 on, so the 300 case would fail if the queue used the
    // pipeline's rule.
    const Case cases[] = {
        {"200", ScriptedReply::Json(200, {{"message", "ok"}}), false},
        {"299", ScriptedReply::Json(299, {{"message", "ok"}}), false},
        {"300, although the pipeline counts it a success", ScriptedReply::Json(300, {{"message", "?"}}),
         true},
        {"404", ScriptedReply::Json(404, {{"message", "gone"}}), true},
        {"no answer", ScriptedReply::Close(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // An entry that stayed in the case before would otherwise be replayed again and spoil the
        // count.
        Queued().clear();
        QueueOffline({"3d"});
        server().Script("POST", "/experiments-v2/A/1/mission/complete", c.reply);
        Replay();
        server().ClearScripts();
        EXPECT_EQ(Queued().size(), c.stays ? 1u : 0u);
        // The folder must agree with the live list, or a restart would bring back a delivered
        // entry or lose a kept one.
        EXPECT_EQ(NewDataManager()->GetValue<RequestCache>().Value->size(), c.stays ? 1u : 0u);
    }
}

TEST_F(CacheRequestTest, AnEntryThatCannotBeSentStaysAndTheOnesAfterItAreReplayed) {
    RequestCacheModel unsendable;
    unsendable.url = "ftp://files.example.org/complete";
    unsendable.method.Method = HttpMethod::Post;
    // Put into the queue directly, since the service only queues mission paths. It goes in first,
    // so the replay meets it before the good entry.
    queue->EnqueueRequest(unsendable);
    QueueOffline({"3d"});

    Replay();

    EXPECT_EQ(PostedTypes(), (std::vector<std::string>{"3d"}));
    ASSERT_EQ(Queued().size(), 1u);
    EXPECT_EQ(Queued()[0].url, "ftp://files.example.org/complete");
    EXPECT_EQ(
        log().Count(engine::LogLevel::Warning, "queued request to ftp://files.example.org/complete not sent"),
        1u);
}

TEST_F(CacheRequestTest, AReportDuringAReplayStartsOneMorePassAfterIt) {
    QueueOffline({"3d"});
    // Only the first post is delayed, which keeps the replay busy while the lines below change the
    // queue and report again.
    server().Script("POST", "/experiments-v2/A/1/mission/complete",
                    ScriptedReply::Delay(std::chrono::milliseconds(200)).Times(1));
    queue->OnInterConnectionStatusChanged(true);
    ASSERT_TRUE(queue->IsReplaying());
    // While the first entry is on its way: a second completion is queued and connectivity is
    // reported twice more.
    QueueOffline({"ar"});
    // The reports don't add up: one further pass is enough for any number of them, and "ar" must
    // be posted only once. The false between them must not stop the replay either.
    queue->OnInterConnectionStatusChanged(false);
    queue->OnInterConnectionStatusChanged(true);
    queue->OnInterConnectionStatusChanged(true);
    // Covers the additional pass too: once this is done, "ar" has been posted and IsReplaying is
    // false.
    EXPECT_TRUE(RunUntilDone(queue->Replaying()));

    EXPECT_FALSE(queue->IsReplaying());
    EXPECT_EQ(PostedTypes(), (std::vector<std::string>{"3d", "ar"})) << "each once, in order";
    EXPECT_TRUE(Queued().empty());
}

TEST_F(CacheRequestTest, OnlyTheRegisteredQueueListens) {
    Restart();
    // Created after Restart, so only the warning of the second installation is counted.
    engine::LogCapture log;
    // This installation builds another queue over the same registered store. If it listened as
    // well, both queues would post the single entry.
    CacheRequestServiceInstaller().InstallerService();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "service with CacheRequestService is exist"), 1u);
    QueueOffline({"3d"});

    Advance(5.0);
    ASSERT_TRUE(RunUntil([&] { return Queued().empty(); }, 5.0));
    // Goes on for a few steps after the list is empty, so a late post from the duplicate would be
    // seen.
    Step(10);
    EXPECT_EQ(Completions(), 1u) << "the dropped duplicate never replays the shared list";
}

TEST_F(CacheRequestTest, AfterLogoutNothingOfThePreviousUserIsHeldOrPosted) {
    QueueOffline({"3d", "ar", "cube"});
    // Logout while the first entry is on its way.
    server().Script("POST", "/experiments-v2/A/1/mission/complete",
                    ScriptedReply::Delay(std::chrono::milliseconds(200)).Times(1));
    // Starts the pass; its first entry is held up by the delay when RemoveAll clears the store on
    // the next line.
    queue->OnInterConnectionStatusChanged(true);
    dataManager->RemoveAll();
    EXPECT_TRUE(RunUntilDone(queue->Replaying()));

    // Of the three entries only the one already on its way counts. The pass must notice the
    // cleared store and drop "ar" and "cube" instead of going on with what it had read.
    EXPECT_EQ(Completions(), 1u) << "the rest of the pass is not sent under the next sign-in";
    EXPECT_TRUE(Queued().empty());
    EXPECT_TRUE(NewDataManager()->GetValue<RequestCache>().Value->empty());
    // A new pass after the logout finds nothing to send, so the count stays at one.
    Replay();
    EXPECT_EQ(Completions(), 1u);
}

TEST_F(MissionServiceTest, AnswersArrivingAfterLogoutStoreNothing) {
    // Both answers are delayed, so the store is cleared after the calls were sent and before
    // either answer arrives. The "*" lets one loop cover the GET and the POST.
    for (const char* path : {"/experiments-v2/A/1/mission", "/experiments-v2/A/1/mission/complete"})
        server().Script("*", path, ScriptedReply::Delay(std::chrono::milliseconds(100)));
    auto retrieving = service->RetrieveMission("A");
    auto completing = service->MissionCompleted("A", "3d");
    dataManager->RemoveAll();

    // The missions still reach the caller; only the stored copy is withheld.
    EXPECT_TRUE(Await(retrieving));
    auto completed = Await(completing);
    ASSERT_TRUE(completed);
    EXPECT_TRUE(completed->iscomplete) << "the caller still hears what the server confirmed";
    // The write of a mission copy isn't awaited, so it gets time to show up before the lists are
    // checked.
    Settle();
    EXPECT_TRUE(Copies().empty());
    EXPECT_TRUE(dataManager->GetValue<AwardedBadgeData>().Value->empty());
}

TEST_F(CacheRequestTest, TheMissionServiceGetsTheQueueWhereOneWasInstalledBeforeIt) {
    // No queue is registered yet, because the fixture's own was built by hand, so the service is
    // installed without one.
    MissionServiceInstaller().InstallerService();
    auto consumer = std::dynamic_pointer_cast<MissionServiceImp>(
        std::shared_ptr<MissionService>(ServiceLocator::FindService<MissionService>()));
    ASSERT_TRUE(consumer);
    EXPECT_EQ(consumer->cacheRequestService(), nullptr);

    // Without this the first service would stay registered, and the check below would still find
    // no queue.
    ServiceLocator::UnRegister<MissionService>();
    CacheRequestServiceInstaller().InstallerService();
    MissionServiceInstaller().InstallerService();
    auto school = std::dynamic_pointer_cast<MissionServiceImp>(
        std::shared_ptr<MissionService>(ServiceLocator::FindService<MissionService>()));
    ASSERT_TRUE(school);
    ASSERT_TRUE(school->cacheRequestService());
    // Must be the same object, not just a queue: completions have to land in the one that listens
    // for connectivity.
    EXPECT_EQ(school->cacheRequestService(), ServiceLocator::FindService<CacheRequestService>());
}

}  // namespace
}  // namespace lab
