#include "services/review/review_service.h"

#include <gtest/gtest.h>

#include "services/client_support/signed_in_client_test.h"
#include "services/review/review_service_installer.h"
#include "standin/coin_wallet.h"
#include "standin/review_routes.h"
#include "standin/world_routes.h"

namespace lab {
namespace {

using standin::ScriptedReply;

class ReviewServiceTest : public testing::SignedInClientTest {
  protected:
    // The base set-up has to come first, because the installer looks up its dependencies in the
    // service locator.
    void SetUp() override {
        SignedInClientTest::SetUp();
        ReviewServiceInstaller().InstallerService();
        service = ServiceLocator::FindService<IReviewService>();
        ASSERT_TRUE(service);
    }

    std::shared_ptr<SendReviewResponse> Review(const std::string& experimentId, int rating,
                                               const std::string& text) {
        return Await(service->SendReview(experimentId, SendReviewRequestModel(rating, text)));
    }

    std::shared_ptr<IReviewService> service;
};

TEST_F(ReviewServiceTest, AReviewGrantsItsCoinsOncePerExperiment) {
    // Read before the first review, so that the later check measures a difference: two reviews of
    // one experiment raise the balance by ReviewCoins once.
    const int before = standin::CoinBalance(server().Store(), kUserId);

    auto first = Review(standin::NewtonExperimentId, 5, "عالی بود");

    ASSERT_TRUE(first);
    const auto sent = *server().LastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, std::string("/review/") + standin::NewtonExperimentId);
    EXPECT_EQ(sent.Json(), (nlohmann::json{{"rating", 5}, {"text", "عالی بود"}}));
    EXPECT_EQ(first->Coin, standin::ReviewCoins);
    EXPECT_FALSE(first->Review.Id.empty());
    EXPECT_EQ(first->Review.Avatar, server().BaseUrl() + "/pictures/avatar.png");

    // A second review replaces the first: same id, no coins, and the list below has one entry with
    // rating 3 instead of 5.
    auto again = Review(standin::NewtonExperimentId, 3, "دوباره");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Coin, 0);
    EXPECT_EQ(again->Review.Id, first->Review.Id);
    EXPECT_EQ(standin::CoinBalance(server().Store(), kUserId), before + standin::ReviewCoins);

    auto mine = Await(service->GetMyReviews());
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->size(), 1u);
    EXPECT_EQ((*mine)[0].ExperimentId, standin::NewtonExperimentId);
    EXPECT_EQ((*mine)[0].Rating, 3);
    EXPECT_EQ((*mine)[0].Text, "دوباره");
    EXPECT_EQ((*mine)[0].UserId, kUserId);
}

TEST_F(ReviewServiceTest, TheCoinsOfTheAnswerAreReadAndAFailureIsNull) {
    server().Script("POST", "/review/{id}",
                    ScriptedReply::Json(201, {{"review", {{"_id", "r1"}}}, {"coins", 5}}).Times(1));
    auto five = Review(standin::PendulumExperimentId, 5, "");
    ASSERT_TRUE(five);
    EXPECT_EQ(five->Coin, 5);
    EXPECT_EQ(five->Review.Id, "r1");

    // The rows fail at different steps: the error statuses at the status check, the page in the
    // parser, the closed connection before there is any status. The 500 with 20 coins shows that a
    // refused review yields nothing even when its body names coins.
    const std::pair<const char*, ScriptedReply> failures[] = {
        {"an error object",
         ScriptedReply::Json(400, {{"message", "rating must be a whole number from 1 to 5"}})},
        {"an error with coins", ScriptedReply::Json(500, {{"coins", 20}})},
        {"a page", ScriptedReply::Bytes(200, "<html></html>", "text/html")},
        {"no answer", ScriptedReply::Close()},
    };
    for (const auto& [what, reply] : failures) {
        SCOPED_TRACE(what);
        server().Script("POST", "/review/{id}", reply);
        EXPECT_EQ(Review(standin::PendulumExperimentId, 4, "x"), nullptr);
        // Without this the last script would still answer the rating of 6 below, which is meant
        // for the server's own check.
        server().ClearScripts();
    }

    // The server's own refusal: a rating out of range.
    EXPECT_EQ(Review(standin::PendulumExperimentId, 6, "x"), nullptr);
    // Offline comes last, since the checks above need the server. Exactly one dialog means that
    // the client adds none to the pipeline's.
    SetOnline(false);
    EXPECT_EQ(Review(standin::PendulumExperimentId, 5, "x"), nullptr);
    EXPECT_EQ(ConnectionDialogs().size(), 1u) << "the pipeline's own, offline";
}

TEST_F(ReviewServiceTest, TheExperimentIdStaysInItsPathSegment) {
    // Only the target that reached the server matters here, so the result is ignored.
    Review("a/b?c", 5, "");
    EXPECT_EQ(server().LastRequest()->target, "/review/a%2Fb%3Fc");
}

TEST_F(ReviewServiceTest, OwnReviewsThatCannotBeReadAreNull) {
    const std::pair<const char*, ScriptedReply> failures[] = {
        {"an object", ScriptedReply::Json(500, {{"message", "down"}})},
        {"no answer", ScriptedReply::Close()},
    };
    // The 500 is null because its body is an object and not a list; GetMyReviews doesn't look at
    // the status.
    for (const auto& [what, reply] : failures) {
        SCOPED_TRACE(what);
        server().Script("GET", "/review/my", reply);
        EXPECT_EQ(Await(service->GetMyReviews()), nullptr);
        server().ClearScripts();
    }
    // No reviews yet is an empty list, which callers must be able to tell from the null of a
    // failure.
    auto none = Await(service->GetMyReviews());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace lab
