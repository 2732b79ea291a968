/*
 * Lists the closet items with the asking user's redeemed state and lets that user pay coins for
 * one. Both handlers read the catalogue afresh and get the owned ids from Redeemed, which falls
 * back on the catalogue's owners until a list is stored for the user. A redeem checks the body,
 * the item, the ownership and the balance in that order before it writes anything. The handlers
 * capture the server by reference, so it must outlive its routes.
 */
#include "standin/study_closet_routes.h"

#include <algorithm>
#include <optional>
#include <string>

#include "standin/achievement_routes.h"
#include "standin/coin_wallet.h"
#include "standin/demo_data.h"
#include "standin/stand_in_server.h"

namespace standin {
namespace {

nlohmann::json Catalogue(StandInServer& server) {
    auto rows = server.Store().Entries(ClosetItemsTable);
    // Stored rows replace the demo catalogue as a whole; a single row is enough to hide the demo
    // items.
    if (rows.empty()) return DefaultClosetItems(server.BaseUrl());
    nlohmann::json items = nlohmann::json::array();
    for (const auto& [id, value] : rows) {
        // With exceptions off, malformed text parses to a discarded value, so one bad row is
        // dropped and the others are still served. If every row is bad the result is empty, not
        // the demo list.
        auto item = nlohmann::json::parse(value, nullptr, false);
        if (!item.is_discarded()) items.push_back(std::move(item));
    }
    return items;
}

std::optional<nlohmann::json> FindItem(StandInServer& server, const std::string& id) {
    for (auto& item : Catalogue(server))
        if (item.value("id", "") == id) return item;
    return std::nullopt;
}

// What the user redeemed; before the user's first redeem here, the items the catalogue says the
// user owns already.
nlohmann::json Redeemed(StandInServer& server, const std::string& userId) {
    auto stored = server.Store().GetJson(ClosetRedemptionsTable, userId);
    if (stored && stored->is_array()) return *stored;
    nlohmann::json owned = nlohmann::json::array();
    for (const auto& item : Catalogue(server)) {
        // value() returns a temporary here; binding it to a const reference keeps it alive for the
        // search below.
        const auto& owners = item.value("redeemedBy", nlohmann::json::array());
        if (owners.is_array() && std::find(owners.begin(), owners.end(), userId) != owners.end())
            owned.push_back(item.value("id", ""));
    }
    return owned;
}

bool Contains(const nlohmann::json& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::optional<int> Grade(const RouteRequest& request) {
    auto text = request.Query("grade");
    // At most two digits reach stoi, so it can neither throw nor overflow: "07" gives 7, while
    // "-1" and "1a" give nullopt.
    if (!text || text->empty() || text->size() > 2) return std::nullopt;
    if (!std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(*text);
}

}  // namespace

nlohmann::json DefaultClosetItems(const std::string& baseUrl) {
    nlohmann::json items = DemoData("closet_items");
    NamePicturesOn(items, baseUrl);
    return items;
}

void RegisterStudyClosetRoutes(StandInServer& server) {
    server.Get("/achievement", [&server](const RouteRequest& request, RouteReply& reply) {
        const std::optional<int> grade = Grade(request);
        nlohmann::json items = nlohmann::json::array();
        // A missing, malformed or out-of-range grade is answered with an empty array, not an
        // error; "0" and "13" parse but stop here.
        if (grade && *grade >= 1 && *grade <= 12) {
            const nlohmann::json redeemed = Redeemed(server, request.subject);
            for (auto& item : Catalogue(server)) {
                item["isRedeemed"] = Contains(redeemed, item.value("id", ""));
                item.erase("redeemedBy");
                items.push_back(std::move(item));
            }
        }
        reply.SetJson(items);
    });

    server.Post("/achievement/redeem", [&server](const RouteRequest& request, RouteReply& reply) {
        const auto& body = request.json;
        if (!body.is_object() || !body.contains("achievementId") || !body["achievementId"].is_string()) {
            reply.SetMessage(400, "achievementId is required");
            return;
        }
        const std::string id = body["achievementId"].get<std::string>();
        const std::optional<nlohmann::json> item = FindItem(server, id);
        if (!item) {
            reply.SetMessage(404, "no such item");
            return;
        }
        nlohmann::json redeemed = Redeemed(server, request.subject);
        if (Contains(redeemed, id)) {
            reply.SetMessage(409, "already redeemed");
            return;
        }
        // An item without a cost counts as free. With a cost of 30, a balance of 30 is enough and
        // 29 is refused.
        const int cost = item->value("coinCost", 0);
        if (CoinBalance(server.Store(), request.subject) < cost) {
            reply.SetMessage(400, "not enough coins");
            return;
        }
        AddCoins(server.Store(), request.subject, -cost);
        // Has to be read before the push below. Items the catalogue already gives the user count
        // too, so such a user gets no badge here.
        const bool first = redeemed.empty();
        redeemed.push_back(id);
        // Saves the ids taken from the catalogue along with the new one; once a list is stored,
        // Redeemed no longer looks at the catalogue's owners, and those items would otherwise be
        // lost.
        server.Store().PutJson(ClosetRedemptionsTable, request.subject, redeemed);

        nlohmann::json awarded = nullptr;
        if (first) {
            if (auto award = AwardBadge(server, request.subject, ClosetOpenerBadgeId, "achievement_redeem"))
                awarded = nlohmann::json::array({*award});
        }
        reply.SetJson({{"awardedBadges", awarded}}, 201);
    });
}

}  // namespace standin
