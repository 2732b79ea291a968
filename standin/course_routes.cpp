#include "standin/course_routes.h"

#include <string>

#include "standin/stand_in_server.h"

namespace standin {
namespace {

nlohmann::json Course(const std::string& id, const std::string& name, const std::string& description,
                      int order, const std::string& primary, const std::string& background) {
    return {
        {"_id", id},
        {"name", name},
        {"__v", 0},
        {"createdAt", "2024-08-20T09:00:00.000Z"},
        {"description", description},
        {"displayOrder", order},
        {"isActive", true},
        {"supportedDegrees", {"هفتم", "هشتم", "نهم"}},
        {"updatedAt", "2024-09-02T11:30:00.000Z"},
        {"backgroundColor", background},
        {"backgroundOpacity", 100},
        {"primaryColor", primary},
    };
}

nlohmann::json Item(const std::string& id, const std::string& experimentId, const std::string& courseId,
                    const std::string& courseName, int order, const std::string& title,
                    const std::string& description, const std::string& scene, bool accessible, int progress) {
    return {
        {"id", id},
        {"experimentId", experimentId},
        {"courseId", courseId},
        {"order", order},
        {"addressableUrl", nullptr},
        {"title", title},
        {"description", description},
        {"longDescription",
         description +
             " در این آزمایش گام به گام پیش می‌روید و نتیجه را "
             "می‌بینید."},
        {"preview_image", "/pictures/experiment.png"},
        {"unique_name", scene},
        {"courseName", courseName},
        {"isAccessible", accessible},
        {"accessReason", accessible ? "free" : "locked"},
        {"progress", progress},
    };
}

// The table's rows in insertion order, or the defaults when it has none.
nlohmann::json TableOr(StandInServer& server, const char* table, nlohmann::json defaults) {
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
    return star.is_number_integer() && star.get<long long>() >= 1 && star.get<long long>() <= 5;
}

}  // namespace

nlohmann::json DefaultCourses() {
    return nlohmann::json::array({
        Course("course-physics", "فیزیک", "نیرو، حرکت، فشار و گرما", 1, "2E86DE", "E3F2FD"),
        Course("course-chemistry", "شیمی", "مولکول‌ها، محلول‌ها و واکنش‌ها", 2,
               "27AE60", "E8F5E9"),
        Course("course-math", "ریاضی", "عدد و هندسه", 3, "8E44AD", "F3E5F5"),
        Course("course-biology", "زیست‌شناسی", "بدن انسان، میکروسکوپ و یاخته", 4, "E67E22",
               "FFF3E0"),
        Course("course-earth", "علوم زمین", "سنگ‌ها، خاک و ورقه‌های زمین", 5,
               "795548", "EFEBE9"),
    });
}

nlohmann::json DefaultRoadmap() {
    return nlohmann::json::array({
        Item("rm-1", "A", "course-physics", "فیزیک", 1, "نیروسنج",
             "اندازه‌گیری نیرو با فنر", "ForceGauge", true, 40),
        Item("rm-2", "B", "course-physics", "فیزیک", 2, "اصطکاک",
             "اصطکاک روی سطح‌های گوناگون", "Friction", true, 0),
        Item("rm-3", "C", "course-chemistry", "شیمی", 3, "محلول‌ها", "ساختن محلول و سنجش غلظت",
             "Solutions", false, 0),
        Item("rm-4", "D", "course-biology", "زیست‌شناسی", 4, "میکروسکوپ",
             "دیدن یاخته زیر میکروسکوپ", "Microscope", true, 100),
    });
}

void RegisterCourseRoutes(StandInServer& server) {
    server.Get("/courses", [&server](const RouteRequest&, RouteReply& reply) {
        reply.SetJson(TableOr(server, CoursesTable, DefaultCourses()));
    });

    server.Get("/roadmap-v2", [&server](const RouteRequest& request, RouteReply& reply) {
        nlohmann::json roadmap = TableOr(server, RoadmapTable, DefaultRoadmap());
        // Pictures are named by absolute URL, on this server.
        for (auto& item : roadmap) {
            auto preview = item.find("preview_image");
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
