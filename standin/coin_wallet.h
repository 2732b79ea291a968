// The coin balance of each user, shared by every route that spends or grants coins (study-closet
// redeems, reviews, missions, lab reports). Kept in the store table "coins", user id -> balance.
#pragma once

#include <string_view>

namespace standin {

class StandInStore;

inline constexpr const char* CoinsTable = "coins";
// What a user holds before anything was spent or earned, so a fresh demo account can redeem.
inline constexpr int StartingCoins = 250;

int CoinBalance(const StandInStore& store, std::string_view userId);
void SetCoinBalance(StandInStore& store, std::string_view userId, int coins);
// Adds `delta` (negative to spend) and returns the new balance.
int AddCoins(StandInStore& store, std::string_view userId, int delta);

}  // namespace standin
