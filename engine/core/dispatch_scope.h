// Marks a dispatch into app code: a delegate raise, a scene event, a lifecycle callback, a
// dispatcher pump, any other place the layer calls out and then goes on with what it was doing.
// While one runs, an object destroyed at once is deactivated and unreachable through Refs but not
// freed: the memory goes at the next frame's deferred-destroy step (or a process-state reset). So the
// code the dispatch returns into, which may still hold `this` or a raw pointer of the destroyed object
// several calls up, never touches freed memory, however the dispatches nest. Inside a frame every
// destroy at once is kept that way, with or without a scope.
#pragma once

namespace engine {

namespace detail {
inline int& DispatchDepth() {
    static int depth = 0;
    return depth;
}
}  // namespace detail

class DispatchScope {
  public:
    DispatchScope() { ++detail::DispatchDepth(); }
    ~DispatchScope() { --detail::DispatchDepth(); }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};

}  // namespace engine
