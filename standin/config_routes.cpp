#include "standin/config_routes.h"

#include <string>

#include "standin/stand_in_server.h"

namespace standin {
namespace {

nlohmann::json Entry(const std::string& id, const std::string& key, const std::string& name,
                     const std::string& description, nlohmann::json data, const std::string& category) {
    return {
        {"id", id},
        {"configKey", key},
        {"configName", name},
        {"description", description},
        {"configData", std::move(data)},
        {"forceUpdateText", ""},
        {"forceUpdateOption", nlohmann::json::array()},
        {"version", "1.0.0"},
        {"tags", nlohmann::json::array({category})},
        {"category", category},
        {"isActive", true},
        {"createdBy", "admin"},
        {"updatedBy", "admin"},
        {"createdAt", "2024-09-01T08:30:00.000Z"},
        {"updatedAt", "2024-10-12T14:05:00.000Z"},
    };
}

// Entries as kept in the store (one row per key, in insertion order), or the defaults.
nlohmann::json ConfigEntries(StandInServer& server) {
    auto rows = server.Store().Entries(ConfigEntriesTable);
    if (rows.empty()) return DefaultConfigEntries();
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& [key, value] : rows) {
        auto entry = nlohmann::json::parse(value, nullptr, false);
        if (!entry.is_discarded()) entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

nlohmann::json DefaultConfigEntries() {
    nlohmann::json entries = nlohmann::json::array();
    const std::string bundleVersionText =
        std::string("کمترین نسخه‌ی برنامه که هنوز ") +
        "می‌تواند محتوای آزمایش‌ها را باز کند";
    entries.push_back(Entry("cfg-1", "minimumBundleVersion", "حداقل نسخه محتوا", bundleVersionText,
                            {{"minimumBundleVersion", 5}}, "update"));
    const std::string updateTitle = "نسخه‌ی جدید آزمایشگاه منتشر شد";
    const nlohmann::json updateOptions = {"آزمایش‌های تازه‌ی فیزیک و شیمی",
                                          "دانلود سریع‌تر محتوای آزمایش‌ها",
                                          "رفع اشکال در نمایش واقعیت افزوده"};
    auto forceUpdate =
        Entry("cfg-2", "forceUpdateText", "متن به‌روزرسانی اجباری",
              "عنوان و فهرست تغییرات پنجره‌ی به‌روزرسانی",
              {{"forceUpdateText", updateTitle}, {"forceUpdateOption", updateOptions}}, "update");
    forceUpdate["forceUpdateText"] = updateTitle;
    forceUpdate["forceUpdateOption"] = updateOptions;
    entries.push_back(std::move(forceUpdate));
    entries.push_back(Entry("cfg-3", "downloadLink", "لینک دانلود",
                            "نشانی دریافت آخرین نسخه‌ی برنامه",
                            {{"url", "https://download.example.org/virtual-lab/latest.apk"}}, "update"));
    entries.push_back(
        Entry("cfg-4", "video", "ویدیوهای آموزشی", "ویدیوی راهنمای هر حالت نمایش",
              {{"videos",
                {{{"name", "tutorial3D"}, {"url", "https://media.example.org/tutorials/3d.mp4"}},
                 {{"name", "tutorialMarkerAR"}, {"url", "https://media.example.org/tutorials/marker-ar.mp4"}},
                 {{"name", "tutorialCubeAR"}, {"url", "https://media.example.org/tutorials/cube-ar.mp4"}}}}},
              "media"));
    entries.push_back(Entry(
        "cfg-5", "exynosVideoPlayer", "پخش‌کننده‌ی ویدیو",
        "پخش ویدیو بیرون از برنامه روی پردازنده‌های ناسازگار",
        {{"isExynosVideoPlayer", false}}, "media"));
    return entries;
}

void RegisterConfigRoutes(StandInServer& server) {
    server.Get("/corva-configs",
               [&server](const RouteRequest&, RouteReply& reply) {
                   nlohmann::json configs = ConfigEntries(server);
                   const auto total = static_cast<int>(configs.size());
                   reply.SetJson(
                       {{"success", true},
                        {"data",
                         {{"configs", std::move(configs)}, {"total", total}, {"limit", 50}, {"offset", 0}}}});
               },
               {.access = Access::Public});

    server.Post("/users/device-permission", [&server](const RouteRequest& request, RouteReply& reply) {
        const auto& body = request.json;
        if (!body.is_object() || !body.contains("notificationApp") || !body.contains("cameraApp") ||
            !body["notificationApp"].is_boolean() || !body["cameraApp"].is_boolean()) {
            reply.SetMessage(400, "notificationApp and cameraApp must be true or false");
            return;
        }
        server.Store().PutJson(
            DevicePermissionsTable, request.subject,
            {{"notificationApp", body["notificationApp"]}, {"cameraApp", body["cameraApp"]}});
        reply.SetJson({{"success", true}});
    });
}

}  // namespace standin
