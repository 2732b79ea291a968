/*
 * Keeps diamond balances as decimal text in the store, passes coins on to the wallet and formats
 * UTC timestamps.
 */
#include "standin/rewards.h"

#include <chrono>
#include <ctime>
#include <string>

#include "standin/coin_wallet.h"
#include "standin/stand_in_store.h"

namespace standin {

int DiamondBalance(const StandInStore& store, std::string_view user) {
    auto stored = store.Get(DiamondsTable, user);
    return stored ? std::stoi(*stored) : 0;
}

void Credit(StandInStore& store, std::string_view user, int coins, int diamonds) {
    if (coins != 0) AddCoins(store, user, coins);
    // A zero amount writes nothing, so a user without a balance gets no entry from it.
    if (diamonds != 0) store.Put(DiamondsTable, user, std::to_string(DiamondBalance(store, user) + diamonds));
}

std::string NowText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    // The milliseconds are a literal ".000", because time_t is read in whole seconds here.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
    return text;
}

}  // namespace standin
