/*
 * Manages a renderer's material slots, its property blocks and its world bounds. The slots and a
 * parallel list of ownership flags decide when a material is copied: the shared setters clear
 * flags, the own-material setters raise them, and materials() copies whatever is still unflagged.
 * Documents write the slots without touching the flags, so methods that index the flags first
 * bring them to the same length.
 */
#include "engine/render/renderer.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/math/matrix4x4.h"
#include "engine/serial/engine_codecs.h"

namespace engine {

void Describe(EnumValues<ShadowCastingMode>& e) {
    e.Value("Off", ShadowCastingMode::Off)
        .Value("On", ShadowCastingMode::On)
        .Value("TwoSided", ShadowCastingMode::TwoSided)
        .Value("ShadowsOnly", ShadowCastingMode::ShadowsOnly);
}

Renderer::~Renderer() = default;

// Both renderers now point at the same materials, so the copy starts with no ownership. If the
// flags were copied, writing through the copy's material() would also change the original's
// instance.
Renderer::Renderer(const Renderer& other)
    : Component(other),
      shadowCastingMode(other.shadowCastingMode),
      receiveShadows(other.receiveShadows),
      sortingOrder(other.sortingOrder),
      _materials(other._materials),
      _owned(other._materials.size(), false),
      _block(other._block),
      _materialBlocks(other._materialBlocks) {}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return _materials.empty() ? nullptr : _materials.front();
}

// Creates slot 0 if there is none and leaves the other slots as they are.
void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (_materials.empty()) _materials.resize(1);
    _owned.resize(_materials.size(), false);
    _materials[0] = std::move(material);
    _owned[0] = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    _materials = std::move(materials);
    _owned.assign(_materials.size(), false);
}

// Goes through materials(), so the first access makes instances for all filled slots, not just
// slot 0.
std::shared_ptr<Material> Renderer::material() {
    if (_materials.empty()) return nullptr;
    return materials().front();
}

// A null material leaves the slot unowned, so a set flag means there is a material behind it.
void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    SetSharedMaterial(std::move(material));
    _owned[0] = _materials[0] != nullptr;
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    // Documents fill the slots directly, so the ownership flags may not have caught up yet.
    _owned.resize(_materials.size(), false);
    for (std::size_t i = 0; i < _materials.size(); ++i) {
        // Skipping owned slots is what makes repeated calls return the same instances.
        if (_owned[i] || !_materials[i]) continue;
        auto instance = std::make_shared<Material>(*_materials[i]);
        instance->SetName(_materials[i]->name() + " (Instance)");
        _materials[i] = std::move(instance);
        _owned[i] = true;
    }
    return _materials;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    _materials = std::move(materials);
    _owned.assign(_materials.size(), false);
    for (std::size_t i = 0; i < _materials.size(); ++i) _owned[i] = _materials[i] != nullptr;
}

bool Renderer::HasMaterialInstance(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < _owned.size() &&
           _owned[static_cast<std::size_t>(index)];
}

// Setting a block at a high index leaves empty blocks below it, so the list's size proves nothing
// and each block is asked.
bool Renderer::HasPropertyBlock() const {
    if (!_block.isEmpty()) return true;
    for (const auto& b : _materialBlocks)
        if (!b.isEmpty()) return true;
    return false;
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& dest, int materialIndex) const {
    if (materialIndex < 0 || static_cast<std::size_t>(materialIndex) >= _materialBlocks.size()) {
        // Clearing keeps values from an earlier use of dest from passing as this slot's block.
        dest.Clear();
        return;
    }
    dest = _materialBlocks[static_cast<std::size_t>(materialIndex)];
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block, int materialIndex) {
    if (materialIndex < 0) return;
    const auto index = static_cast<std::size_t>(materialIndex);
    // Setting index 2 on an empty list also creates empty blocks 0 and 1.
    if (index >= _materialBlocks.size()) _materialBlocks.resize(index + 1);
    _materialBlocks[index] = block;
}

Bounds Renderer::bounds() const {
    const Bounds local = localBounds();
    const Matrix4x4 m = transform().localToWorldMatrix();
    const Vector3 center = m.MultiplyPoint3x4(local.center);
    // The world box of a transformed box: each world axis gathers the absolute column contributions.
    Vector3 extents;
    // With a quarter turn about z, local extents (2, 1, 0) become x = 0 * 2 + 1 * 1 = 1 and y = 1
    // * 2 + 0 * 1 = 2. Without the absolute values the -1 in that matrix would give a negative
    // extent.
    for (int row = 0; row < 3; ++row) {
        extents[row] = std::abs(m(row, 0)) * local.extents.x + std::abs(m(row, 1)) * local.extents.y +
                       std::abs(m(row, 2)) * local.extents.z;
    }
    Bounds world;
    world.center = center;
    world.extents = extents;
    return world;
}

bool Renderer::isVisible() const {
    if (!isActiveAndEnabled()) return false;
    for (const auto& m : _materials)
        if (m) return true;
    return false;
}

void Renderer::Describe(Fields<Renderer>& f) {
    f.Field("sharedMaterials", &Renderer::_materials)
        .Field("shadowCastingMode", &Renderer::shadowCastingMode)
        .Field("receiveShadows", &Renderer::receiveShadows)
        .Field("sortingOrder", &Renderer::sortingOrder);
}

}  // namespace engine
