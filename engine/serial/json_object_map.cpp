/*
 * Hashes member names for the object index under a random key that stays the same for the life of
 * the process. A name is absorbed in words of 8 bytes, then a last word with the remaining bytes
 * and the length, and three closing rounds mix the state.
 */
#include "engine/serial/json_object_map.h"

#include <random>

namespace engine::json_detail {

namespace {

// SipHash-1-3 under a key drawn once per process: member names come from outside, and a hash anyone
// can compute ahead would let a body of colliding names turn every lookup into a scan.
struct SipKey {
    std::uint64_t k0;
    std::uint64_t k1;
};

SipKey ProcessKey() {
    std::random_device device;
    auto draw = [&] { return (static_cast<std::uint64_t>(device()) << 32) ^ device(); };
    return {draw(), draw()};
}

constexpr std::uint64_t Rotl(std::uint64_t x, int b) {
    return (x << b) | (x >> (64 - b));
}

struct SipState {
    std::uint64_t v0, v1, v2, v3;
    void Round() {
        v0 += v1;
        v1 = Rotl(v1, 13);
        v1 ^= v0;
        v0 = Rotl(v0, 32);
        v2 += v3;
        v3 = Rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = Rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = Rotl(v1, 17);
        v1 ^= v2;
        v2 = Rotl(v2, 32);
    }
    void Absorb(std::uint64_t m) {
        v3 ^= m;
        Round();
        v0 ^= m;
    }
};

// The first byte is the lowest: bytes 01 02 give 0x0201. With n = 0 the result is 0.
std::uint64_t LittleEndian(const unsigned char* p, std::size_t n) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < n; ++i) word |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return word;
}

}  // namespace

std::size_t KeyHash(std::string_view key) noexcept {
    // Drawn at the first call and then kept, as stored slots would be useless under another key.
    static const SipKey secret = ProcessKey();
    SipState s{secret.k0 ^ 0x736f6d6570736575ULL, secret.k1 ^ 0x646f72616e646f6dULL,
               secret.k0 ^ 0x6c7967656e657261ULL, secret.k1 ^ 0x7465646279746573ULL};
    const auto* bytes = reinterpret_cast<const unsigned char*>(key.data());
    const std::size_t whole = key.size() / 8 * 8;
    for (std::size_t i = 0; i < whole; i += 8) s.Absorb(LittleEndian(bytes + i, 8));
    // At most 7 bytes remain, so the top byte is free for the length. A name of 13 bytes has one
    // full word and 5 bytes here.
    s.Absorb((static_cast<std::uint64_t>(key.size()) << 56) |
             LittleEndian(bytes + whole, key.size() - whole));
    s.v2 ^= 0xff;
    for (int i = 0; i < 3; ++i) s.Round();
    return static_cast<std::size_t>(s.v0 ^ s.v1 ^ s.v2 ^ s.v3);
}

}  // namespace engine::json_detail
