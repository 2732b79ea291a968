// What the two focus-spot lessons share: the axis choice of the curved mirror or the lens, the
// spot's disc scaled across that axis, and its brightness written to the disc's shader.
#pragma once

#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/material_property_block.h"
#include "engine/render/renderer.h"
#include "engine/serial/json_model.h"

namespace lab::electricity_optics {

enum class FocusAxis { X = 0, Y = 1, Z = 2 };

void Describe(engine::EnumValues<FocusAxis>& e);

// The object's world right for X, up for Y, forward otherwise.
engine::Vector3 AxisDirection(const engine::Transform& object, FocusAxis axis);

// The disc's local scale with the components of `across` across the axis, the one along it kept.
engine::Vector3 ScaledAcross(engine::Vector3 scale, FocusAxis axis, engine::Vector3 across);

// The spot's brightness: the in-focus brightness spread over the disc's area, between the minimum
// and the in-focus value. A disc of radius 1e-6 or less is in focus.
float SpotBrightness(float focusRadius, float radius, float baseIntensity, float minimumIntensity);

// Writes "_Intensity" through the reusable property set.
void WriteIntensity(engine::Renderer& spot, engine::MaterialPropertyBlock& block, float intensity);

}  // namespace lab::electricity_optics
