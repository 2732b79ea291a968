// Work the clients start and do not wait for.
//
// Rules they keep:
// - The caller returns at once; nothing of the outcome reaches it.
// - A request sent this way reaches the log when it fails: a warning for no answer, an error
//   status or a request that could not be sent, so a lost upload is never silent.
// - A store update runs on the main thread through the dispatcher, as every store update does.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/dispatcher.h"
#include "engine/core/task.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"

namespace lab {

// `what` names the call in the warning ("comment for experiment A").
void SendWithoutWaiting(std::shared_ptr<IHttpRequestHandler> handler, std::shared_ptr<HttpRequest> request,
                        std::string what);

namespace background_detail {

template <class TField, class V>
engine::Task<> StoreValue(std::shared_ptr<IDataManager> dataManager, V value) {
    // Named first: a lambda temporary inside the co_await expression would lose its captures twice.
    std::function<void()> store = [dataManager, value] { dataManager->template SetValue<TField>(value); };
    co_await engine::Dispatcher::Main().Enqueue(std::move(store));
}

}  // namespace background_detail

// Stores `value` into the field TField on the main thread, later; a failure is logged.
template <class TField, class V>
void StoreWithoutWaiting(std::shared_ptr<IDataManager> dataManager, V value) {
    if (!dataManager) return;
    background_detail::StoreValue<TField>(std::move(dataManager), std::move(value)).Forget();
}

}  // namespace lab
