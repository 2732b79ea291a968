/*
 * Reads values held by the block alone; with no shader to ask for defaults, an unset value comes
 * back as zero or null, where a Material would try its shader first.
 */
#include "engine/render/material_property_block.h"

namespace engine {

float MaterialPropertyBlock::GetFloat(int nameId) const {
    const auto* e = _values.Find(nameId, PropertySheet::Kind::Float);
    return e ? e->value : 0.0f;
}

Vector4 MaterialPropertyBlock::GetVector(int nameId) const {
    const auto* e = _values.Find(nameId, PropertySheet::Kind::Vector);
    return e ? e->vector : Vector4();
}

std::shared_ptr<Texture> MaterialPropertyBlock::GetTexture(int nameId) const {
    const auto* e = _values.Find(nameId, PropertySheet::Kind::Texture);
    return e ? e->texture : nullptr;
}

}  // namespace engine
