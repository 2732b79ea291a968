// Tells a client whether the data store was cleared (logout) since some earlier point.
//
// A backend call may still be on its way when the user logs out. What its answer would store
// (an offline copy, awarded badges, a sent-report mark, a queue entry's removal) belongs to the
// user who asked, so a client takes Now() before it awaits and stores nothing once Cleared() reads
// true. An optional callback lets the client drop the per-user state it keeps in memory at the
// moment of the clearing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/dispatcher.h"
#include "engine/core/task.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/models/mission_models.h"

namespace lab {

class StoreClearWatch {
  public:
    // A point in time: copyable, and safe to read after the watch is gone.
    class Since {
      public:
        bool Cleared() const { return *_clearings != _mark; }

      private:
        friend class StoreClearWatch;
        Since(std::shared_ptr<const std::uint64_t> clearings, std::uint64_t mark)
            : _clearings(std::move(clearings)), _mark(mark) {}
        std::shared_ptr<const std::uint64_t> _clearings;
        std::uint64_t _mark;
    };

    // A null store is watched as one that is never cleared.
    explicit StoreClearWatch(std::shared_ptr<IDataManager> dataManager, std::function<void()> onCleared = {});
    ~StoreClearWatch();
    StoreClearWatch(const StoreClearWatch&) = delete;
    StoreClearWatch& operator=(const StoreClearWatch&) = delete;

    Since Now() const { return Since(_clearings, *_clearings); }

  private:
    std::shared_ptr<IDataManager> _dataManager;
    // Counted by the store's subscription.
    std::shared_ptr<std::uint64_t> _clearings = std::make_shared<std::uint64_t>(0);
    int _subscription = 0;
};

// Runs `store` on the main thread through the dispatcher, unless the store was cleared since
// `since`; completes once it ran (or was skipped).
engine::Task<> StoreForTheSameUser(std::shared_ptr<IDataManager> dataManager, StoreClearWatch::Since since,
                                   std::function<void(IDataManager&)> store,
                                   engine::Dispatcher& dispatcher = engine::Dispatcher::Main());

// Puts `badges` into the field `AwardedBadgeData` that way (the menu shows them later).
engine::Task<> StoreAwardedBadges(std::shared_ptr<IDataManager> dataManager, StoreClearWatch::Since since,
                                  std::vector<AwardedBadge> badges);

}  // namespace lab
