// A digest of a particle system's particles for tests: FNV-1a over every particle's position and
// age, so equal digests mean the same particles.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/render/particle_system.h"

namespace engine::testing {

inline std::uint64_t ParticleDigest(const ParticleSystem& system) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xFFu;
            h *= 1099511628211ull;
        }
    };
    for (const Particle& p : system.particles()) {
        mix(p.position.x);
        mix(p.position.y);
        mix(p.position.z);
        mix(p.age());
    }
    return h;
}

}  // namespace engine::testing
