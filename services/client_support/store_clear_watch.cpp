/*
 * Keeps a late answer out of the next user's store. The watch raises a shared counter at each
 * clearing, and a Since pairs that counter with the value it had when taken. The store helpers
 * compare the two on the dispatcher, right before they write.
 */
#include "services/client_support/store_clear_watch.h"

#include <utility>

#include "infrastructure/data_fields.h"

namespace lab {

StoreClearWatch::StoreClearWatch(std::shared_ptr<IDataManager> dataManager, std::function<void()> onCleared)
    : _dataManager(std::move(dataManager)) {
    if (!_dataManager) return;
    // Captures the counter rather than the watch, so a Since still held elsewhere shares the same
    // number.
    _subscription =
        _dataManager->SubscribeStoreCleared([clearings = _clearings, onCleared = std::move(onCleared)] {
            // Raised before the callback, so code the callback runs already reads Cleared() as
            // true.
            ++*clearings;
            if (onCleared) onCleared();
        });
}

StoreClearWatch::~StoreClearWatch() {
    if (_dataManager) _dataManager->UnsubscribeStoreCleared(_subscription);
}

engine::Task<> StoreForTheSameUser(std::shared_ptr<IDataManager> dataManager, StoreClearWatch::Since since,
                                   std::function<void(IDataManager&)> store, engine::Dispatcher& dispatcher) {
    // Named first: GCC 12 frees a lambda temporary's captures twice inside a co_await.
    std::function<void()> action = [dataManager, since, store] {
        // Compared when the action runs, not when it is queued: with a mark of 0, a clearing in
        // between makes the count 1 and the write is skipped.
        if (dataManager && !since.Cleared()) store(*dataManager);
    };
    co_await dispatcher.Enqueue(std::move(action));
}

engine::Task<> StoreAwardedBadges(std::shared_ptr<IDataManager> dataManager, StoreClearWatch::Since since,
                                  std::vector<AwardedBadge> badges) {
    auto awarded = std::make_shared<std::vector<AwardedBadge>>(std::move(badges));
    std::function<void(IDataManager&)> store = [awarded](IDataManager& into) {
        into.SetValue<AwardedBadgeData>(awarded);
    };
    return StoreForTheSameUser(std::move(dataManager), since, std::move(store));
}

}  // namespace lab
