/*
 * Keeps a process-wide table of 32 layer names and turns names into indices or bit masks. The
 * table is built on first use from the four built-in names, which cannot be changed. Naming a
 * layer goes through the same lookup as reading, so one name cannot sit on two layers, and it
 * registers a reset that rebuilds the table from the built-ins.
 */
#include "engine/core/layer_mask.h"

#include <array>

#include "engine/core/log.h"
#include "engine/core/process_state.h"

namespace engine {
namespace {

constexpr std::array<std::pair<int, std::string_view>, 4> kBuiltIn{
    {{0, "Default"}, {2, "Ignore Raycast"}, {5, "UI"}, {8, "Locked"}}};

std::array<std::string, LayerMask::kLayerCount> MakeTable() {
    std::array<std::string, LayerMask::kLayerCount> table;
    for (const auto& [layer, name] : kBuiltIn) table[layer] = std::string(name);
    return table;
}

std::array<std::string, LayerMask::kLayerCount>& Table() {
    static std::array<std::string, LayerMask::kLayerCount> table = MakeTable();
    return table;
}

bool IsBuiltIn(int layer) {
    for (const auto& entry : kBuiltIn)
        if (entry.first == layer) return true;
    return false;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this an empty name would match the first free
    // layer.
    if (name.empty()) return -1;
    const auto& table = Table();
    for (int i = 0; i < kLayerCount; ++i)
        if (table[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return Table()[layer];
}

// For "UI" and "Locked" the result is 1 << 5 | 1 << 8, which is 0x120.
std::uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (std::string_view name : names)
        if (int layer = NameToLayer(name); layer >= 0) mask |= 1u << layer;
    return mask;
}

bool LayerMask::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer >= kLayerCount || IsBuiltIn(layer)) {
        Log::Error("SetLayerName: layer " + std::to_string(layer) + " cannot be named");
        return false;
    }
    // Giving a layer the name it already has succeeds. An empty name is found nowhere, so it
    // passes too and clears the layer's name.
    if (int existing = NameToLayer(name); existing >= 0 && existing != layer) {
        Log::Error("SetLayerName: the name '" + std::string(name) + "' is already layer " +
                   std::to_string(existing));
        return false;
    }
    AddProcessStateReset("engine.core.layers", [] { Table() = MakeTable(); });
    Table()[layer] = std::string(name);
    return true;
}

}  // namespace engine
