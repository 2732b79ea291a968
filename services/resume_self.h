// How a client's member coroutine reaches its own service after an await: through the weak handle
// taken before the first suspension. A service dropped meanwhile (a second installation's copy, a
// test's) ends the call canceled instead of touching a freed object.
#pragma once

#include <memory>

#include "engine/core/task.h"

namespace lab {

template <class T>
std::shared_ptr<T> ResumeSelf(const engine::WeakSelfHandle<T>& self) {
    std::shared_ptr<T> me = self.Lock();
    if (!me) throw engine::TaskCanceledError();
    return me;
}

}  // namespace lab
