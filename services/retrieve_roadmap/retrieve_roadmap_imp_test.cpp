/*
 * Runs the road-map client together with the course client and a data store against a test server
 * that holds three courses and two road-map items. The tests cover the mapping, the choice between
 * server and stored copy, and what stays stored after a failure. Settle comes before stored values
 * are read, because the client does not wait for its write. A later run of the app is imitated
 * with a new data manager and new clients.
 */
#include "services/retrieve_roadmap/retrieve_roadmap_imp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infrastructure/data_fields.h"
#include "services/course/course_service_imp.h"
#include "services/testing/client_test.h"
#include "standin/course_routes.h"

namespace lab {
namespace {

using standin::ScriptedReply;

// A course row under the server's field names; the colours are hex digits without a leading #.
nlohmann::json Course(const std::string& id, const std::string& name, const std::string& primary,
                      const std::string& background) {
    return {{"_id", id}, {"name", name}, {"primaryColor", primary}, {"backgroundColor", background}};
}

// Texts are built from the id, so a swapped field shows up: id "1" gives "title 1", "short 1" and
// "Scene1". Only id "1" is accessible, and the course name "ignored" must not appear in any label.
nlohmann::json Item(const std::string& id, const std::string& courseId, int progress) {
    return {{"id", id},
            {"experimentId", "exp-" + id},
            {"courseId", courseId},
            {"order", 9},
            {"addressableUrl", {{"any", "value"}}},
            {"title", "title " + id},
            {"description", "short " + id},
            {"longDescription", "long " + id},
            {"preview_image", "https://pictures.example.org/" + id + ".png"},
            {"unique_name", "Scene" + id},
            {"courseName", "ignored"},
            {"isAccessible", id == "1"},
            {"accessReason", "free"},
            {"progress", progress}};
}

class RetrieveRoadmapImpTest : public testing::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        for (const auto& course :
             {Course("A", "فیزیک", "FF0000", "FFFFFF"), Course("M", "ریاضی", "FFFFFF", "FFFFFF"),
              Course("B", "شیمی", "0000FF", "000000")})
            server().Store().PutJson(standin::CoursesTable, course["_id"].get<std::string>(), course);
        // Item 1 belongs to course B. Item 2 names a course that no row has, which leads to the
        // "Unknown" label.
        server().Store().PutJson(standin::RoadmapTable, "1", Item("1", "B", 40));
        server().Store().PutJson(standin::RoadmapTable, "2", Item("2", "nowhere", 0));
        service = NewService();
    }

    // Builds on the current dataManager, so a test that replaces it has to do so before this call.
    // The courses member is replaced as well.
    std::shared_ptr<RetrieveRoadmapImp> NewService() {
        courses = std::make_shared<CourseServiceImp>(dataManager, handler);
        return std::make_shared<RetrieveRoadmapImp>(courses, dataManager);
    }

    std::shared_ptr<CourseServiceImp> courses;
    std::shared_ptr<RetrieveRoadmapImp> service;
};

TEST_F(RetrieveRoadmapImpTest, EntriesMapTheServerItemsWithFixedTimeCoinAndCourseLabels) {
    const std::vector<RoadmapModel> roadmap = Await(service->GetAllRoadmapForEducationalBackGround("هفتم"));

    ASSERT_EQ(roadmap.size(), 2u);
    const RoadmapModel& first = roadmap[0];
    EXPECT_EQ(first.id, "1");
    EXPECT_EQ(first.ExperimentId, "exp-1");
    EXPECT_EQ(first.title, "title 1");
    EXPECT_EQ(first.shortDescription, "short 1");
    EXPECT_EQ(first.LongDescription, "long 1");
    EXPECT_EQ(first.imagePreview, "https://pictures.example.org/1.png");
    EXPECT_EQ(first.scene, "Scene1");
    EXPECT_TRUE(first.CanDownloadRoadMap);
    EXPECT_EQ(first.progress, 40);
    EXPECT_EQ(first.courseName, "") << "only the menu's own constructor sets it";
    // The second label is the name of course B from the course table, not the item's own
    // "courseName".
    EXPECT_EQ(first.lesson, (std::vector<std::string>{"همه", "شیمی"}));
    EXPECT_EQ(roadmap[1].lesson, (std::vector<std::string>{"همه", "Unknown"})) << "no course has its id";
    EXPECT_FALSE(roadmap[1].CanDownloadRoadMap);
    for (const RoadmapModel& entry : roadmap) {
        EXPECT_EQ(entry.time, 5);
        EXPECT_EQ(entry.coin, 100);
    }

    // Lets the write that the call left running finish before the store is read.
    Settle();
    const auto& stored = *dataManager->GetValue<OfflineRoadMap>().Value;
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].lesson, first.lesson);
}

TEST_F(RetrieveRoadmapImpTest, OnlineEveryCallAsksTheServerWhileTheCoursesAreFetchedOnce) {
    Await(service->GetAllRoadmapForEducationalBackGround(""));
    // The first call has already filled the kept list, yet this one must ask the server again.
    Await(service->GetAllRoadmapForEducationalBackGround(""));
    EXPECT_EQ(Sent("/roadmap-v2"), 2u);
    // The second call gets its courses from the course client without another request.
    EXPECT_EQ(Sent("/courses"), 1u);
}

TEST_F(RetrieveRoadmapImpTest, OfflineOnALaterRunTheStoredRoadMapAnswersWithoutARequest) {
    Await(service->GetAllRoadmapForEducationalBackGround(""));
    Settle();
    // Forgets the first run's requests, so the count of zero below covers the offline run alone.
    server().ClearRequests();

    SetOnline(false);
    // Replaced before NewService, whose constructor reads the stored list. The entries below
    // therefore come from the store and not from the first service's memory.
    dataManager = NewDataManager();
    auto nextRun = NewService();
    const std::vector<RoadmapModel> roadmap = Await(nextRun->GetAllRoadmapForEducationalBackGround(""));

    ASSERT_EQ(roadmap.size(), 2u);
    EXPECT_EQ(roadmap[0].title, "title 1");
    EXPECT_EQ(roadmap[0].lesson, (std::vector<std::string>{"همه", "شیمی"}));
    // Not even the courses are requested, because the labels were stored with the entries.
    EXPECT_EQ(server().RequestCount(), 0u);
}

TEST_F(RetrieveRoadmapImpTest, WithoutAReadableAnswerTheCallFailsAndTheStoredCopyStays) {
    Await(service->GetAllRoadmapForEducationalBackGround(""));
    Settle();
    // One reply never arrives; the other arrives but is an object where the client reads an array.
    const std::pair<const char*, ScriptedReply> cases[] = {
        {"connection closed", ScriptedReply::Close()},
        {"error object where a list belongs", ScriptedReply::Json(500, {{"message", "down"}})},
    };
    for (const auto& [why, reply] : cases) {
        SCOPED_TRACE(why);
        // Not limited to one answer: a connection closed on reuse is tried once more.
        server().Script("GET", "/roadmap-v2", reply);
        // Two entries are kept at this point, but while online they do not stand in for a failed
        // fetch.
        EXPECT_TRUE(Fails(service->GetAllRoadmapForEducationalBackGround("")));
        server().ClearScripts();
        // Gives a write started by mistake time to land, so that the size check would notice it.
        Settle();
        EXPECT_EQ(dataManager->GetValue<OfflineRoadMap>().Value->size(), 2u);
    }
}

TEST_F(RetrieveRoadmapImpTest, OfflineWithNothingStoredFails) {
    // The service was built in SetUp with nothing stored, so its kept list is empty and the call
    // takes the path of the fetch.
    SetOnline(false);
    EXPECT_TRUE(Fails(service->GetAllRoadmapForEducationalBackGround("")));
    // The attempt fails before anything reaches the server.
    EXPECT_EQ(server().RequestCount(), 0u);
}

TEST_F(RetrieveRoadmapImpTest, LessonButtonsRunInReverseCourseOrderWithTheEntryForAllLast) {
    const std::vector<LessonModel> lessons =
        Await(service->GetAllLessonModelsForEducationalBackGround("هفتم"));

    // Three rows and three buttons are not the same three: course M is already gone from the list
    // that the road-map client receives, and an entry "all" is in it.
    ASSERT_EQ(lessons.size(), 3u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"B", "شیمی"}, {"A", "فیزیک"}, {"all", "همه"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lessons[i].index, expected[i].first);
        EXPECT_EQ(lessons[i].lessonUniqueCode, expected[i].first);
        EXPECT_EQ(lessons[i].text, expected[i].second);
    }
    // Course B's primaryColor 0000FF becomes the button colour and its backgroundColor 000000 the
    // background, so swapped colours would fail here.
    EXPECT_EQ(lessons[0].SeletecButtonColor, engine::Color::blue());
    EXPECT_EQ(lessons[0].BackGroundColor, engine::Color::black());
    // No table row has the id "all", so these colours come with the entry from the course client.
    EXPECT_EQ(engine::ColorUtility::ToHtmlStringRGB(lessons[2].SeletecButtonColor), "C25C82");
    EXPECT_EQ(lessons[2].BackGroundColor, engine::Color::white());
    // The buttons are built from the course list alone.
    EXPECT_EQ(Sent("/roadmap-v2"), 0u);
}

}  // namespace
}  // namespace lab
