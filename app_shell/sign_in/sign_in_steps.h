// Small helpers the sign-in screens share for requests they start.
#pragma once

#include <exception>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/task.h"
#include "engine/ui/button.h"

namespace lab {

// The message of a caught failure, for a log line.
std::string FailureText(const std::exception_ptr& failure);

// Lets `sending` run to its end with nobody waiting: a failure (no answer, an unreadable reply) is
// logged as a warning naming `what`, never the request's body.
void RunWithoutWaiting(engine::Task<> sending, std::string what);

// Binds `method` to the button's click once, however often a set-up runs; nothing without a button.
template <class Owner>
void BindClick(const engine::Ref<engine::Button>& button, Owner* owner, void (Owner::*method)()) {
    engine::Button* target = button.Get();
    if (!target) return;
    target->onClick.RemoveListener(owner, method);
    target->onClick.AddListener(owner, method);
}

}  // namespace lab
