// The step after an await in a client's member coroutine: the service again, through the weak
// handle taken before the first suspension, or the call ends canceled when it is gone.
#pragma once

#include "engine/core/task.h"

namespace lab {

template <class T>
auto Alive(const engine::WeakSelfHandle<T>& self) {
    auto service = self.Lock();
    if (!service) throw engine::TaskCanceledError();
    return service;
}

}  // namespace lab
