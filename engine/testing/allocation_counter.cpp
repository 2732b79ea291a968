// Kept in a file of its own so the replacements are never inlined beside malloc and free (GCC 12
// would then report the pairing as mismatched).
#include "engine/testing/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Relaxed order is enough because the count guards no other data: a reader gets a total, not a
// view of what other threads wrote.
std::atomic<long long> g_allocations{0};
// A constant initialiser means the first increment inside operator new runs no constructor.
thread_local long long t_allocations = 0;

// Counts the request before malloc runs, so an allocation that fails is counted too.
void* Allocate(std::size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++t_allocations;
    // malloc(0) may return null, which AllocateOrThrow would take for exhausted memory, so an
    // empty request asks for one byte.
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
}  // namespace

namespace engine::testing {
long long AllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}
long long ThreadAllocationCount() {
    return t_allocations;
}
}  // namespace engine::testing

void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// The nothrow forms of delete run when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
