/*
 * Serves the courses and the road map, and collects the comments left on missions. Both lists
 * follow one rule: the rows of a store table if there are any, else the demo document. The road
 * map is also adjusted on its way out so that its pictures point at this server. Comments are
 * checked and then added to a table of their own, which the two lists do not read.
 */
#include "standin/course_routes.h"

#include <string>

#include "standin/demo_data.h"
#include "standin/stand_in_server.h"

namespace standin {
namespace {

// The table's rows in insertion order, or the defaults when it has none.
nlohmann::json TableOr(StandInServer& server, const char* table, nlohmann::json defaults) {
    // A single row is enough to replace the defaults entirely. Rows that do not parse are left
    // out, so a table holding nothing else gives an empty list.
    auto rows = server.Store().Entries(table);
    if (rows.empty()) return defaults;
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [key, value] : rows) {
        auto row = nlohmann::json::parse(value, nullptr, false);
        if (!row.is_discarded()) list.push_back(std::move(row));
    }
    return list;
}

bool IsStarCount(const nlohmann::json& star) {
    // The type is tested before the value is read, so "4" and 4.5 are refused without a conversion
    // error. 1 and 5 pass, 0 and 6 do not.
    return star.is_number_integer() && star.get<long long>() >= 1 && star.get<long long>() <= 5;
}

}  // namespace

nlohmann::json DefaultCourses() {
    return DemoData("courses");
}

nlohmann::json DefaultRoadmap() {
    return DemoData("roadmap");
}

void RegisterCourseRoutes(StandInServer& server) {
    server.Get("/courses", [&server](const RouteRequest&, RouteReply& reply) {
        reply.SetJson(TableOr(server, CoursesTable, DefaultCourses()));
    });

    server.Get("/roadmap-v2", [&server](const RouteRequest& request, RouteReply& reply) {
        // This is a copy, so the rewriting below touches neither the store nor the shared demo
        // document, and each request starts again from the bare paths.
        nlohmann::json roadmap = TableOr(server, RoadmapTable, DefaultRoadmap());
        // Pictures are named by absolute URL, on this server.
        for (auto& item : roadmap) {
            auto preview = item.find("preview_image");
            // The Host header is the name by which the client reached the server, so the picture
            // URL works from where the client is. Previews that do not begin with "/", such as
            // full URLs, stay as they are.
            if (preview != item.end() && preview->is_string() && preview->get<std::string>().starts_with("/"))
                *preview = "http://" + request.headers.Get("Host") + preview->get<std::string>();
        }
        reply.SetJson(roadmap);
    });

    server.Post("/experiments-v2/{id}/{version}/mission/comment", [&server](const RouteRequest& request,
                                                                            RouteReply& reply) {
        const auto& body = request.json;
        if (!body.is_object() || !body.contains("comment_text") || !body["comment_text"].is_string() ||
            !body.contains("star") || !IsStarCount(body["star"])) {
            reply.SetMessage(400, "comment_text must be text and star a whole number from 1 to 5");
            return;
        }
        // A fresh number per comment keeps a user's second comment on the same experiment beside
        // the first. The version in the path is not stored.
        const auto number = server.Store().NextNumber(CommentsTable);
        server.Store().PutJson(CommentsTable, std::to_string(number),
                               {{"userId", request.subject},
                                {"experimentId", request.PathParam("id")},
                                {"comment_text", body["comment_text"]},
                                {"star", body["star"]}});
        reply.SetJson({{"success", true}});
    });
}

}  // namespace standin
