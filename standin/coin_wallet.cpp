/*
 * Keeps balances as JSON integers and reads an absent one as StartingCoins, so a user needs no row
 * until the first change.
 */
#include "standin/coin_wallet.h"

#include <string>

#include "standin/stand_in_store.h"

namespace standin {

int CoinBalance(const StandInStore& store, std::string_view userId) {
    auto stored = store.GetJson(CoinsTable, userId);
    if (!stored || !stored->is_number_integer()) return StartingCoins;
    return stored->get<int>();
}

void SetCoinBalance(StandInStore& store, std::string_view userId, int coins) {
    store.PutJson(CoinsTable, userId, coins);
}

int AddCoins(StandInStore& store, std::string_view userId, int delta) {
    // A new user spending 100 gets 250 - 100 = 150 stored. There is no floor at zero here; callers
    // that spend check the balance first.
    const int balance = CoinBalance(store, userId) + delta;
    SetCoinBalance(store, userId, balance);
    return balance;
}

}  // namespace standin
