// Exception containment at a dispatch point: an exception thrown by app code from a callback,
// a routine step, a tween callback or a continuation is logged at error level with the place it
// came from, and the frame goes on.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/log.h"

namespace engine {

inline void LogContainedException(std::string_view where, std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        Log::Error(std::string(where) + ": " + e.what());
    } catch (...) {
        Log::Error(std::string(where) + ": unknown exception");
    }
}

// Runs `fn`; returns false when it threw (the exception is logged).
template <class F>
bool Contain(std::string_view where, F&& fn) {
    try {
        std::forward<F>(fn)();
        return true;
    } catch (...) {
        LogContainedException(where, std::current_exception());
        return false;
    }
}

}  // namespace engine
