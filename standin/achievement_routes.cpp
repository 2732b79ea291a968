#include "standin/achievement_routes.h"

#include <string>

#include "standin/stand_in_server.h"

namespace standin {
namespace {

constexpr const char* kCreatedAt = "2024-09-01T08:30:00.000Z";
constexpr const char* kUpdatedAt = "2024-10-12T14:05:00.000Z";
constexpr const char* kRecordsCategory = "رکوردها";

struct BadgeEntry {
    const char* id;
    const char* name;
    const char* displayName;
    const char* description;
    const char* rarity;
    const char* category;
    const char* courseName;
    int rewardCoins;
};

const BadgeEntry kBadges[] = {
    {FirstExperimentBadgeId, "first-experiment", "نخستین آزمایش", "اولین آزمایش خود را به پایان رساندی",
     "common", "آزمایش‌ها", "فیزیک", 10},
    {YoungChemistBadgeId, "young-chemist", "شیمی‌دان جوان", "سه آزمایش شیمی را کامل کردی",
     "rare", "آزمایش‌ها", "شیمی", 30},
    {ClosetOpenerBadgeId, "closet-opener", "گنجه‌گشا",
     "نخستین چیز گنجه را با سکه‌هایت باز کردی", "common", "گنجه", "", 5},
    {PhysicsRecordBadgeId, "physics-record", "رکورددار فیزیک", "بیشترین امتیاز فیزیک این ماه", "epic",
     kRecordsCategory, "فیزیک", 50},
};

const BadgeEntry* FindBadge(std::string_view id) {
    for (const BadgeEntry& badge : kBadges)
        if (id == badge.id) return &badge;
    return nullptr;
}

std::string Picture(const StandInServer& server) {
    return server.BaseUrl() + "/pictures/badge.png";
}

nlohmann::json Awards(StandInServer& server, std::string_view userId) {
    auto stored = server.Store().GetJson(EarnedBadgesTable, userId);
    return stored && stored->is_array() ? *stored : nlohmann::json::array();
}

bool HasEarned(const nlohmann::json& awards, std::string_view badgeId) {
    for (const auto& award : awards)
        if (award.value("badgeId", "") == badgeId) return true;
    return false;
}

nlohmann::json CatalogueBadge(const StandInServer& server, const BadgeEntry& badge, int order,
                              bool received) {
    return {{"name", badge.name},
            {"displayName", badge.displayName},
            {"description", badge.description},
            {"imageUrl", Picture(server)},
            {"rarity", badge.rarity},
            {"category", badge.category},
            {"isActive", true},
            {"sortOrder", order},
            {"courseName", badge.courseName},
            {"rewardCoins", badge.rewardCoins},
            {"createdAt", kCreatedAt},
            {"updatedAt", kUpdatedAt},
            {"received", received},
            {"__v", 0},
            {"id", badge.id}};
}

nlohmann::json AwardBody(const StandInServer& server, const BadgeEntry& badge) {
    return {
        {"name", badge.name},          {"displayName", badge.displayName}, {"description", badge.description},
        {"imageUrl", Picture(server)}, {"rarity", badge.rarity},           {"category", badge.category}};
}

nlohmann::json Record(std::string id, std::string userId, const char* courseName, const char* title,
                      nlohmann::json value, nlohmann::json user, const std::string& picture) {
    nlohmann::json record = {
        {"id", std::move(id)},
        {"userId", std::move(userId)},
        {"courseName", courseName},
        {"recordType", "highest_score"},
        {"period", "monthly"},
        {"value", value},
        {"achievedAt", value.is_null() ? nlohmann::json() : nlohmann::json(kUpdatedAt)},
        {"periodStart", "2024-10-01T00:00:00.000Z"},
        {"periodEnd", "2024-10-31T23:59:59.000Z"},
        {"isActive", true},
        {"hasHolder", !user.is_null()},
        {"metadata", {{"experimentName", "قانون دوم نیوتن"}, {"reportId", ""}, {"testLevel", 2}}},
        {"badgeId", PhysicsRecordBadgeId},
        {"displayName", title},
        {"description", "بیشترین امتیاز ماه"},
        {"imageUrl", picture}};
    if (!user.is_null()) record["user"] = std::move(user);
    return record;
}

}  // namespace

std::optional<nlohmann::json> AwardBadge(StandInServer& server, std::string_view userId,
                                         std::string_view badgeId, std::string_view earnedThrough) {
    const BadgeEntry* badge = FindBadge(badgeId);
    if (!badge) return std::nullopt;
    nlohmann::json awards = Awards(server, userId);
    if (HasEarned(awards, badgeId)) return std::nullopt;
    const std::string awardId = "award-" + std::to_string(server.Store().NextNumber("awards"));
    awards.push_back(
        {{"id", awardId}, {"badgeId", badgeId}, {"earnedAt", kUpdatedAt}, {"earnedThrough", earnedThrough}});
    server.Store().PutJson(EarnedBadgesTable, userId, awards);
    nlohmann::json body = AwardBody(server, *badge);
    body["id"] = badge->id;
    return nlohmann::json{{"id", awardId},
                          {"userId", userId},
                          {"badge", std::move(body)},
                          {"earnedAt", kUpdatedAt},
                          {"earnedThrough", earnedThrough},
                          {"isActive", true}};
}

void RegisterAchievementRoutes(StandInServer& server) {
    server.Get("/badges", [&server](const RouteRequest& request, RouteReply& reply) {
        const nlohmann::json awards = Awards(server, request.subject);
        nlohmann::json badges = nlohmann::json::array();
        int order = 1;
        for (const BadgeEntry& badge : kBadges)
            badges.push_back(CatalogueBadge(server, badge, order++, HasEarned(awards, badge.id)));
        const auto total = static_cast<int>(badges.size());
        reply.SetJson({{"badges", std::move(badges)}, {"total", total}});
    });

    server.Get("/badges/my-badges", [&server](const RouteRequest& request, RouteReply& reply) {
        nlohmann::json badges = nlohmann::json::array();
        for (const auto& award : Awards(server, request.subject)) {
            const BadgeEntry* badge = FindBadge(award.value("badgeId", ""));
            if (!badge) continue;
            nlohmann::json body = AwardBody(server, *badge);
            body["rewardCoins"] = badge->rewardCoins;
            badges.push_back({{"id", award.value("id", "")},
                              {"userId", request.subject},
                              {"badge", std::move(body)},
                              {"earnedAt", award.value("earnedAt", "")},
                              {"earnedThrough", award.value("earnedThrough", "")},
                              {"isActive", true}});
        }
        reply.SetJson({{"badges", std::move(badges)}});
    });

    server.Get("/user-records", [&server](const RouteRequest& request, RouteReply& reply) {
        const std::string picture = server.BaseUrl() + "/pictures/badge.png";
        nlohmann::json records = nlohmann::json::array();
        records.push_back(Record("record-physics", request.subject, "فیزیک", "رکورددار فیزیک", 96,
                                 {{"id", request.subject},
                                  {"firstName", "سارا"},
                                  {"lastName", "رضایی"},
                                  {"phoneNumber", "09120000001"}},
                                 picture));
        records.push_back(Record("record-chemistry", "user-rival", "شیمی", "رکورددار شیمی", 88,
                                 {{"id", "user-rival"},
                                  {"firstName", "علی"},
                                  {"lastName", "کریمی"},
                                  {"phoneNumber", "09120000002"}},
                                 picture));
        records.push_back(Record("record-biology", "", "زیست‌شناسی",
                                 "رکورددار زیست‌شناسی", nullptr, nullptr, picture));
        const auto total = static_cast<int>(records.size());
        reply.SetJson({{"records", std::move(records)}, {"total", total}});
    });
}

}  // namespace standin
