/*
 * Serves the badge catalogue, the asking user's own badges and the monthly records, and grants
 * badges to users. Catalogue and records come from the demo data, while the store keeps one JSON
 * array of awards for each user id. AwardBadge adds to that array, and the two badge routes read
 * it back, joining each award to its catalogue entry by badge id. So the store holds no badge
 * texts, and a change to the demo data shows in badges already earned.
 */
#include "standin/achievement_routes.h"

#include <string>

#include "standin/demo_data.h"
#include "standin/stand_in_server.h"

namespace standin {
namespace {

// Fixed times keep answers the same from run to run. kUpdatedAt also serves as the time of each
// award and of each record with a value, so awards can't be ordered by time.
constexpr const char* kCreatedAt = "2024-09-01T08:30:00.000Z";
constexpr const char* kUpdatedAt = "2024-10-12T14:05:00.000Z";

// The badge catalogue of the demo data: {"id","name","displayName","description","rarity",
// "category","courseName","rewardCoins"}.
const nlohmann::json& Badges() {
    return DemoData("badges");
}

// The result points into the catalogue itself, not to a copy, and is null for an unknown id, so
// callers must check it before use.
const nlohmann::json* FindBadge(std::string_view id) {
    for (const auto& badge : Badges())
        if (badge.value("id", "") == id) return &badge;
    return nullptr;
}

std::string Picture(const StandInServer& server) {
    return server.BaseUrl() + "/pictures/badge.png";
}

// Returns a copy: a change reaches the store only through PutJson. A user without a row, or with
// one that isn't an array, counts as having no awards, so callers can loop without a check.
nlohmann::json Awards(StandInServer& server, std::string_view userId) {
    auto stored = server.Store().GetJson(EarnedBadgesTable, userId);
    return stored && stored->is_array() ? *stored : nlohmann::json::array();
}

bool HasEarned(const nlohmann::json& awards, std::string_view badgeId) {
    for (const auto& award : awards)
        if (award.value("badgeId", "") == badgeId) return true;
    return false;
}

nlohmann::json CatalogueBadge(const StandInServer& server, const nlohmann::json& badge, int order,
                              bool received) {
    return {{"name", badge.value("name", "")},
            {"displayName", badge.value("displayName", "")},
            {"description", badge.value("description", "")},
            {"imageUrl", Picture(server)},
            {"rarity", badge.value("rarity", "")},
            {"category", badge.value("category", "")},
            {"isActive", true},
            {"sortOrder", order},
            {"courseName", badge.value("courseName", "")},
            {"rewardCoins", badge.value("rewardCoins", 0)},
            {"createdAt", kCreatedAt},
            {"updatedAt", kUpdatedAt},
            {"received", received},
            {"__v", 0},
            {"id", badge.value("id", "")}};
}

// The part both award answers share. It leaves out the id and the coins: AwardBadge adds "id", the
// "/badges/my-badges" route adds "rewardCoins".
nlohmann::json AwardBody(const StandInServer& server, const nlohmann::json& badge) {
    return {{"name", badge.value("name", "")},
            {"displayName", badge.value("displayName", "")},
            {"description", badge.value("description", "")},
            {"imageUrl", Picture(server)},
            {"rarity", badge.value("rarity", "")},
            {"category", badge.value("category", "")}};
}

// One record of the demo data's "records" as the asking user sees it: a record "heldByCaller"
// is held by them, under the holder's names.
nlohmann::json Record(const nlohmann::json& entry, const std::string& callerId, const std::string& picture) {
    nlohmann::json user = entry.value("holder", nlohmann::json());
    std::string userId;
    if (user.is_object()) {
        // Must come before userId is read, so that "userId" and the nested user's "id" agree.
        // Without a holder object the flag has no effect: "userId" stays empty, "hasHolder" is
        // false and "user" is left out.
        if (entry.value("heldByCaller", false)) user["id"] = callerId;
        userId = user.value("id", "");
    }
    // A missing "value" becomes null, and "achievedAt" is then null too, so a record nobody has
    // set carries no time.
    const nlohmann::json value = entry.value("value", nlohmann::json());
    nlohmann::json record = {
        {"id", entry.value("id", "")},
        {"userId", userId},
        {"courseName", entry.value("courseName", "")},
        {"recordType", "highest_score"},
        {"period", "monthly"},
        {"value", value},
        {"achievedAt", value.is_null() ? nlohmann::json() : nlohmann::json(kUpdatedAt)},
        {"periodStart", "2024-10-01T00:00:00.000Z"},
        {"periodEnd", "2024-10-31T23:59:59.000Z"},
        {"isActive", true},
        {"hasHolder", user.is_object()},
        {"metadata", {{"experimentName", "قانون دوم نیوتن"}, {"reportId", ""}, {"testLevel", 2}}},
        {"badgeId", PhysicsRecordBadgeId},
        {"displayName", entry.value("displayName", "")},
        {"description", "بیشترین امتیاز ماه"},
        {"imageUrl", picture}};
    if (user.is_object()) record["user"] = std::move(user);
    return record;
}

}  // namespace

// Returns the new award as JSON, or nullopt when the badge is unknown or the user already has it;
// the caller can't tell these two apart. A badge is thus held at most once per user.
std::optional<nlohmann::json> AwardBadge(StandInServer& server, std::string_view userId,
                                         std::string_view badgeId, std::string_view earnedThrough) {
    const nlohmann::json* badge = FindBadge(badgeId);
    if (!badge) return std::nullopt;
    nlohmann::json awards = Awards(server, userId);
    if (HasEarned(awards, badgeId)) return std::nullopt;
    // The number is drawn only after both checks, so a refused award uses none up. If NextNumber
    // gives 7, the id is "award-7".
    const std::string awardId = "award-" + std::to_string(server.Store().NextNumber("awards"));
    // The user id isn't stored in the award, since it is the key of the row.
    awards.push_back(
        {{"id", awardId}, {"badgeId", badgeId}, {"earnedAt", kUpdatedAt}, {"earnedThrough", earnedThrough}});
    server.Store().PutJson(EarnedBadgesTable, userId, awards);
    nlohmann::json body = AwardBody(server, *badge);
    body["id"] = badge->value("id", "");
    return nlohmann::json{{"id", awardId},
                          {"userId", userId},
                          {"badge", std::move(body)},
                          {"earnedAt", kUpdatedAt},
                          {"earnedThrough", earnedThrough},
                          {"isActive", true}};
}

// The handlers keep a reference to the server, so it must outlive them.
void RegisterAchievementRoutes(StandInServer& server) {
    server.Get("/badges", [&server](const RouteRequest& request, RouteReply& reply) {
        // Read once before the loop, so that all badges are checked against the same awards.
        const nlohmann::json awards = Awards(server, request.subject);
        nlohmann::json badges = nlohmann::json::array();
        int order = 1;
        for (const auto& badge : Badges())
            badges.push_back(
                CatalogueBadge(server, badge, order++, HasEarned(awards, badge.value("id", ""))));
        // Counted before the move below, which would leave nothing to count. With three badges,
        // "sortOrder" runs 1, 2, 3 and "total" is 3.
        const auto total = static_cast<int>(badges.size());
        reply.SetJson({{"badges", std::move(badges)}, {"total", total}});
    });

    server.Get("/badges/my-badges", [&server](const RouteRequest& request, RouteReply& reply) {
        nlohmann::json badges = nlohmann::json::array();
        for (const auto& award : Awards(server, request.subject)) {
            const nlohmann::json* badge = FindBadge(award.value("badgeId", ""));
            // An award whose badge is no longer in the catalogue is left out of the answer but
            // stays in the store.
            if (!badge) continue;
            nlohmann::json body = AwardBody(server, *badge);
            body["rewardCoins"] = badge->value("rewardCoins", 0);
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
        for (const auto& entry : DemoData("records"))
            records.push_back(Record(entry, request.subject, picture));
        const auto total = static_cast<int>(records.size());
        reply.SetJson({{"records", std::move(records)}, {"total", total}});
    });
}

}  // namespace standin
