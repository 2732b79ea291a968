// Renderer: what makes an object visible, headless. It holds material slots, property blocks and
// bounds; drawing is only recorded by the instanced path (graphics.h).
//
// Rules it keeps:
// - sharedMaterial(s) are the assets the scene named, shared with every renderer naming them.
// - material() / materials() give this renderer's own instance of a slot, made (a copy of the shared
//   material) on first access and kept for the renderer's life; later accesses return the same one.
//   Writing to it never reaches the shared material or another renderer. Assigning a shared material
//   to a slot drops that slot's instance.
// - Property blocks are copied in: the renderer-wide block and one per material index; an empty block
//   clears. They change what this renderer would draw with, never the material.
// - bounds is the world-space box of the content (the local box under the object's world matrix).
// - Instantiate copies the slots as they stand (an instance the original made becomes the copy's
//   shared material) and the blocks.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/bounds.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"

namespace engine {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

void Describe(EnumValues<ShadowCastingMode>& e);

class Renderer : public Component {
  public:
    ~Renderer() override;

    // Slot 0, or null when there is none.
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return _materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    // This renderer's own instance of slot 0 (made on first access); null when the slot is empty.
    std::shared_ptr<Material> material();
    // Puts `material` in slot 0 as this renderer's own (no copy is made of it).
    void SetMaterial(std::shared_ptr<Material> material);
    // Instances of every slot (made on first access), in slot order.
    std::vector<std::shared_ptr<Material>> materials();
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);
    // Whether slot `index` holds this renderer's own instance.
    bool HasMaterialInstance(int index = 0) const;

    bool HasPropertyBlock() const;
    // `dest` becomes a copy of the block (empty when none was set).
    void GetPropertyBlock(MaterialPropertyBlock& dest) const { dest = _block; }
    void GetPropertyBlock(MaterialPropertyBlock& dest, int materialIndex) const;
    void SetPropertyBlock(const MaterialPropertyBlock& block) { _block = block; }
    void SetPropertyBlock(const MaterialPropertyBlock& block, int materialIndex);

    // World space.
    virtual Bounds bounds() const;
    virtual Bounds localBounds() const = 0;
    // Enabled, on an active object, with at least one material.
    bool isVisible() const;

    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    int sortingOrder = 0;

    static void Describe(Fields<Renderer>& f);

  protected:
    Renderer() = default;
    Renderer(const Renderer& other);

  private:
    std::vector<std::shared_ptr<Material>> _materials;
    // Parallel to _materials: the slot holds an instance this renderer owns.
    std::vector<bool> _owned;
    MaterialPropertyBlock _block;
    std::vector<MaterialPropertyBlock> _materialBlocks;
};

}  // namespace engine
