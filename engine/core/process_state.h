// Process-wide state (registries, singletons, static hubs) must be resettable between tests.
// Every module that owns such state registers a reset hook the first time the state is created
// (never from a static initialiser, which the linker drops from static libraries), and
// ResetProcessState runs them all, newest first.
#pragma once

#include <functional>
#include <string>

namespace engine {

void AddProcessStateReset(std::string name, std::function<void()> reset);
// Runs after all the others whenever it was registered: for the main-thread queue, which the
// others' resets still post to (a dropped transfer cancels its task, whose awaiters are queued).
void AddFinalProcessStateReset(std::string name, std::function<void()> reset);
void ResetProcessState();

}  // namespace engine
