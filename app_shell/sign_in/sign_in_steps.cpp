/*
 * Runs a request with nobody awaiting it and turns a failure into a warning. RunWithoutWaiting
 * moves the task into a coroutine and detaches it, and FailureText supplies the reason for the log
 * line.
 */
#include "app_shell/sign_in/sign_in_steps.h"

#include <stdexcept>
#include <utility>

#include "engine/core/log.h"

namespace lab {

namespace {

engine::Task<void> AwaitQuietly(engine::Task<> sending, std::string what) {
    std::exception_ptr failure;
    try {
        co_await sending;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) engine::Log::Warning(what + " failed: " + FailureText(failure));
}

}  // namespace

std::string FailureText(const std::exception_ptr& failure) {
    // Tested first because rethrowing a null exception_ptr is undefined.
    if (!failure) return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown failure";
    }
}

void RunWithoutWaiting(engine::Task<> sending, std::string what) {
    AwaitQuietly(std::move(sending), std::move(what)).Forget();
}

}  // namespace lab
