// Courses, the school road map and mission comments.
//
//   GET  "/courses" (bearer): the course list, a bare array of {"_id","name","__v","createdAt",
//        "description","displayOrder","isActive","supportedDegrees","updatedAt","backgroundColor",
//        "backgroundOpacity","primaryColor"} (colours as hex text without "#"). One course is named
//        "ریاضی", which the app leaves out. A test replaces the list through the store (table
//        "courses", one row per course) or scripts the route.
//   GET  "/roadmap-v2" (bearer): the road map, a bare array of {"id","experimentId","courseId",
//        "order","addressableUrl","title","description","longDescription","preview_image",
//        "unique_name","courseName","isAccessible","accessReason","progress"}; table "roadmap". A
//        preview given as a path ("/pictures/experiment.png") is served as a URL on this server.
//   POST "/experiments-v2/{id}/{version}/mission/comment" (bearer): {"comment_text","star"},
//        kept in the table "comments" (key: a running number) with the user and the experiment;
//        400 when "comment_text" is not text or "star" is not a whole number from 1 to 5.
#pragma once

#include <nlohmann/json.hpp>

namespace standin {

class StandInServer;

inline constexpr const char* CoursesTable = "courses";
inline constexpr const char* RoadmapTable = "roadmap";
inline constexpr const char* CommentsTable = "comments";

// What is served when the store holds none of its own.
nlohmann::json DefaultCourses();
nlohmann::json DefaultRoadmap();

void RegisterCourseRoutes(StandInServer& server);

}  // namespace standin
