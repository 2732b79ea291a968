// Named layers (0-31) and masks over them.
//
// The table always holds "Default" (0), "UI" (5) and "Locked" (8); scenes and modules may name the
// free layers. Names added at run time are cleared by ResetProcessState.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    std::uint32_t value = 0;

    static constexpr int kLayerCount = 32;
    static constexpr std::uint32_t kEverything = 0xFFFFFFFFu;

    // -1 for a name no layer carries.
    static int NameToLayer(std::string_view name);
    // Empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // Bits of the named layers; unknown names add nothing.
    static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
    template <class... Names>
    static std::uint32_t GetMask(Names... names) {
        return GetMask({std::string_view(names)...});
    }
    // Names a free layer; refused (false, error line) for a built-in layer, a bad index or a
    // name already in use on another layer.
    static bool SetLayerName(int layer, std::string_view name);

    bool Contains(int layer) const { return layer >= 0 && layer < kLayerCount && (value >> layer) & 1u; }
    bool operator==(const LayerMask&) const = default;
};

}  // namespace engine
