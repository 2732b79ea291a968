#include "services/feed_back/feed_back_service_imp.h"

#include <gtest/gtest.h>

#include "services/course/course_service_imp.h"
#include "services/identification_code/identification_code_service.h"
#include "services/notifications/notification_service_imp.h"
#include "services/testing/client_test.h"

namespace lab {
namespace {

class FeedBackServiceImpTest : public testing::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        // The course client uses the fixture's store and pipeline, so its requests are counted by
        // the same server.
        service = std::make_shared<FeedBackServiceImp>(
            dataManager, handler, std::make_shared<CourseServiceImp>(dataManager, handler));
    }
    std::shared_ptr<FeedBackServiceImp> service;
};

TEST_F(FeedBackServiceImpTest, FiltersAreTheCoursesNumberedFromZero) {
    const auto filters = Await(service->GetFeedBackFilters());
    // The first entry comes from the course list itself, so the code has no special case for the
    // first filter.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"0", "همه"}, {"1", "فیزیک"}, {"2", "شیمی"}, {"3", "زیست‌شناسی"}, {"4", "علوم زمین"}};
    ASSERT_EQ(filters.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(filters[i].id, expected[i].first);
        EXPECT_EQ(filters[i].name, expected[i].second);
        EXPECT_EQ(filters[i].BackgroundColor, engine::Color(0, 0, 0, 0));
    }
    // The filter's colour is the course's primary colour.
    EXPECT_EQ(engine::ColorUtility::ToHtmlStringRGB(filters[0].color), "C25C82");
    EXPECT_EQ(engine::ColorUtility::ToHtmlStringRGB(filters[1].color), "2E86DE");
}

TEST_F(FeedBackServiceImpTest, SamplesComeOnePerCourseWhateverTheFilter) {
    // A known, an unknown and an empty filter all have to give the same five samples.
    for (const char* filter : {"0", "3", "unknown", ""}) {
        SCOPED_TRACE(filter);
        const auto feedbacks = Await(service->GetFeedBacks(filter));
        ASSERT_EQ(feedbacks.size(), 5u);
        EXPECT_EQ(feedbacks[2].id, "2");
        EXPECT_EQ(feedbacks[2].roadmapId, "2");
        EXPECT_EQ(feedbacks[2].experimentId, "2");
        EXPECT_EQ(feedbacks[2].title, "This is a sample feedback title for ");
        EXPECT_EQ(feedbacks[2].courseName, "شیمی");
    }
    // Four calls, one request: the course client answers the later ones from what it already has.
    EXPECT_EQ(Sent("/courses"), 1u);
}

TEST_F(FeedBackServiceImpTest, SendingOnlyWritesTheLog) {
    const std::size_t before = server().RequestCount();
    service->SendFeedBack("خیلی خوب بود", "A");
    // Lets a few steps pass, so that a request started by sending would be counted.
    Step(3);
    EXPECT_EQ(log().Count(engine::LogLevel::Info, "send feedback خیلی خوب بود for experiment A"), 1u);
    EXPECT_EQ(server().RequestCount(), before);
}

TEST_F(FeedBackServiceImpTest, ThePlaceholderClientsAnswerFixedValues) {
    NotificationServiceImp notifications;
    EXPECT_TRUE(notifications.GetNotifications().empty());
    EXPECT_THROW(notifications.SendFcmTokenToServer("token"), std::logic_error);
    IdentificationCodeImp identification(handler, dataManager);
    identification.SetIdentificationCode("X-1");
    // Setting "X-1" leaves the answer unchanged.
    EXPECT_EQ(identification.GetMyIdentificationCode(), "this is a dummy code");
    EXPECT_EQ(server().RequestCount(), 0u);
}

}  // namespace
}  // namespace lab
