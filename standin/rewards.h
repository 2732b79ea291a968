// What a user earns on the stand-in from missions, tests and lab reports: coins (on the shared
// balance of coin_wallet.h) and diamonds (table "diamonds", user -> count). Badges are awarded
// through achievement_routes.h.
#pragma once

#include <string>
#include <string_view>

namespace standin {

class StandInStore;

inline constexpr const char* DiamondsTable = "diamonds";

int DiamondBalance(const StandInStore& store, std::string_view user);
// Adds the coins to the user's balance and the diamonds to theirs.
void Credit(StandInStore& store, std::string_view user, int coins, int diamonds);

// The current time as the server writes dates ("2026-12-27T16:43:19.000Z").
std::string NowText();

}  // namespace standin
