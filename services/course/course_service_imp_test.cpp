/*
 * Runs the course client against a server holding three courses, one of them with the dropped
 * name. The tests follow a list from the first fetch through the kept copy to a second service on
 * a new data manager, then cover offline use, shared requests and failing answers. The count of
 * requests to /courses shows whether an answer came from the server or from the kept list.
 */
#include "services/course/course_service_imp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infrastructure/data_fields.h"
#include "services/testing/client_test.h"
#include "standin/course_routes.h"

namespace lab {
namespace {

using standin::ScriptedReply;

// Builds a course in the server's JSON shape; the colours are passed without a leading sign, as
// the client expects them.
nlohmann::json ServerCourseJson(const std::string& id, const std::string& name, const std::string& primary,
                                const std::string& background) {
    return {{"_id", id},
            {"name", name},
            {"__v", 0},
            {"description", "d-" + id},
            {"displayOrder", 1},
            {"isActive", true},
            {"supportedDegrees", {"هفتم"}},
            {"backgroundColor", background},
            {"backgroundOpacity", 100},
            {"primaryColor", primary}};
}

std::vector<std::string> Names(const std::vector<CourseModel>& courses) {
    std::vector<std::string> names;
    for (const auto& course : courses) names.push_back(course.Name);
    return names;
}

class CourseServiceImpTest : public testing::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        // "M" carries the dropped name, and the primary colour of "B" cannot be parsed, so both
        // special cases sit in the default data.
        UseCourses({ServerCourseJson("A", "فیزیک", "FF0000", "FFFFFF"),
                    ServerCourseJson("M", "ریاضی", "00FF00", "FFFFFF"),
                    ServerCourseJson("B", "شیمی", "not a colour", "0000FF")});
        service = NewService();
    }

    void UseCourses(const std::vector<nlohmann::json>& courses) {
        // Cleared first, so the given courses replace the earlier ones instead of joining them.
        server().Store().Clear(standin::CoursesTable);
        for (const auto& course : courses)
            server().Store().PutJson(standin::CoursesTable, course["_id"].get<std::string>(), course);
    }
    // Uses whatever data manager the fixture holds at that moment, so a test can swap it and then
    // build a service as a new run would.
    std::shared_ptr<CourseServiceImp> NewService() const {
        return std::make_shared<CourseServiceImp>(dataManager, handler);
    }

    std::shared_ptr<CourseServiceImp> service;
};

// Three server courses give three entries: the one for all courses, then "A" and "B", with "M"
// left out.
TEST_F(CourseServiceImpTest, TheListStartsWithAllLeavesOutTheDroppedCourseAndParsesColours) {
    const std::vector<CourseModel> courses = Await(service->GetCourses());

    ASSERT_EQ(Names(courses), (std::vector<std::string>{"همه", "فیزیک", "شیمی"}));
    EXPECT_EQ(courses[0].Id, "all");
    EXPECT_EQ(courses[0].Description, "all");
    EXPECT_EQ(engine::ColorUtility::ToHtmlStringRGB(courses[0].primaryColor), "C25C82");
    EXPECT_EQ(courses[0].secondaryColor, engine::Color::white());
    EXPECT_EQ(courses[1].Id, "A");
    EXPECT_EQ(courses[1].Description, "d-A");
    EXPECT_EQ(courses[1].primaryColor, engine::Color::red());
    EXPECT_EQ(courses[1].secondaryColor, engine::Color::white());
    // A colour text that does not parse leaves the colour all zero; the course stays listed.
    EXPECT_EQ(courses[2].primaryColor, engine::Color());
    EXPECT_EQ(courses[2].secondaryColor, engine::Color::blue());
    EXPECT_EQ(Sent("/courses"), 1u);
}

TEST_F(CourseServiceImpTest, OnceFetchedTheListIsUsedForGoodAcrossRuns) {
    Await(service->GetCourses());
    // The list is stored without waiting, so the pending write has to finish before the field is
    // read.
    Settle();
    ASSERT_EQ(dataManager->GetValue<OfflineLesson>().Value->size(), 3u)
        << "the server's list is stored whole";

    // The server's list changes here, yet the answers below stay the old ones because the kept
    // list is not empty.
    UseCourses({ServerCourseJson("C", "زیست‌شناسی", "FFFFFF", "FFFFFF")});
    EXPECT_EQ(Names(Await(service->GetCourses())), (std::vector<std::string>{"همه", "فیزیک", "شیمی"}));
    SetOnline(false);
    // Three again, but not the same three as in the store: there "M" is counted, here the entry
    // for all courses is.
    EXPECT_EQ(Await(service->GetCourses()).size(), 3u);

    SetOnline(true);
    // A new data manager and a new service share no memory with the first pair, so the list can
    // come only from what was saved.
    dataManager = NewDataManager();
    auto nextRun = NewService();
    EXPECT_EQ(Names(Await(nextRun->GetCourses())), (std::vector<std::string>{"همه", "فیزیک", "شیمی"}));
    // One request in the whole test, the very first.
    EXPECT_EQ(Sent("/courses"), 1u);
}

TEST_F(CourseServiceImpTest, OfflineWithNothingStoredGivesOnlyTheEntryForAllCourses) {
    SetOnline(false);
    EXPECT_EQ(Names(Await(service->GetCourses())), (std::vector<std::string>{"همه"}));
    // The connection is checked before a fetch is started, so not even a failed request reaches
    // the server.
    EXPECT_EQ(server().RequestCount(), 0u);
}

TEST_F(CourseServiceImpTest, CallersAskingTogetherShareOneRequest) {
    // Neither call is awaited before the other is made, so the second finds the fetch still under
    // way and waits for the same task.
    auto first = service->GetCourses();
    auto second = service->GetCourses();
    EXPECT_EQ(Await(first).size(), 3u);
    EXPECT_EQ(Await(second).size(), 3u);
    EXPECT_EQ(Sent("/courses"), 1u);
}

TEST_F(CourseServiceImpTest, NoAnswerOrABodyThatIsNoListFailsAndKeepsNothing) {
    // The closed connection ends in the null-response check, the other two in the parsing of the
    // body; all three leave the kept list unassigned.
    const std::pair<const char*, ScriptedReply> cases[] = {
        {"connection closed", ScriptedReply::Close()},
        {"error object where a list belongs", ScriptedReply::Json(500, {{"message", "down"}})},
        {"not JSON", ScriptedReply::Bytes(502, "<html>bad gateway</html>", "text/html")},
    };
    for (const auto& [why, reply] : cases) {
        SCOPED_TRACE(why);
        // The order matters: the previous round ended with a successful fetch whose write may
        // still be pending, and after RemoveAll it would fill the store again.
        Settle();
        dataManager->RemoveAll();
        // Built after the store is emptied, so it starts with no courses and has to fetch.
        service = NewService();
        server().ClearRequests();
        server().Script("GET", "/courses", reply);
        EXPECT_TRUE(Fails(service->GetCourses()));
        server().ClearScripts();
        // Nothing was kept, so the next call asks again and gets the list.
        const std::size_t before = Sent("/courses");
        EXPECT_EQ(Await(service->GetCourses()).size(), 3u);
        // Exactly one more request: had the failed call kept anything, the count would not have
        // moved.
        EXPECT_EQ(Sent("/courses"), before + 1);
    }
}

TEST_F(CourseServiceImpTest, AnErrorStatusWithAListIsTakenAsTheList) {
    // The counterpart of the failing 500 above: the status is the same, but this body is a list,
    // and the client looks at the body alone.
    server().Script(
        "GET", "/courses",
        ScriptedReply::Json(500, nlohmann::json::array({ServerCourseJson("X", "نجوم", "FFFFFF", "000000")})));
    EXPECT_EQ(Names(Await(service->GetCourses())), (std::vector<std::string>{"همه", "نجوم"}));
}

}  // namespace
}  // namespace lab
