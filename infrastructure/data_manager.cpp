/*
 * Clears the fields before running the store-cleared callbacks, so a callback that reads the store
 * finds it already cleared.
 */
#include "infrastructure/data_manager.h"

#include <algorithm>

#include "engine/core/contain.h"

namespace lab {

void DataManager::RemoveAll() {
    for (const auto& field : _fields) field->ClearData();
    // Walking a copy lets a callback subscribe or unsubscribe without invalidating this loop; one
    // added meanwhile waits for the next RemoveAll.
    const auto listeners = _clearedListeners;
    for (const auto& [token, onCleared] : listeners) {
        // An earlier callback may have unsubscribed this one, which the copy still holds.
        bool stillSubscribed =
            std::any_of(_clearedListeners.begin(), _clearedListeners.end(),
                        [token = token](const auto& entry) { return entry.first == token; });
        if (stillSubscribed) engine::Contain("[DataManager] store-cleared listener", onCleared);
    }
}

int DataManager::SubscribeStoreCleared(std::function<void()> onCleared) {
    const int token = _nextToken++;
    _clearedListeners.emplace_back(token, std::move(onCleared));
    return token;
}

void DataManager::UnsubscribeStoreCleared(int token) {
    std::erase_if(_clearedListeners, [token](const auto& entry) { return entry.first == token; });
}

}  // namespace lab
