/*
 * Queues the three visual stages on one tween sequence, then uses a routine to time the melting
 * effect separately. HeatUp replaces the routine held in _heatUp. The sequence is a local of that
 * routine and no handle to it is kept, so StopHeatUp has no way to reach it.
 */
#include "experiments/mechanics_pressure_heat/pipe.h"

#include <memory>

#include "engine/core/object.h"
#include "engine/tween/property_tweens.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"

namespace lab::mechanics_pressure_heat {

namespace {

// A tween of the renderer's own material value to 1, or a wait as long when there is none.
engine::Tween MaterialValueToOne(engine::Renderer* renderer, const char* property, float duration) {
    std::shared_ptr<engine::Material> own = renderer != nullptr ? renderer->material() : nullptr;
    if (own == nullptr) return engine::Sequence::Create().AppendInterval(duration);
    return engine::TweenFloat(*own, property, 1.0f, duration);
}

}  // namespace

void Pipe::Describe(engine::Fields<Pipe>& f) {
    f.Field("meshRenderer", &Pipe::meshRenderer);
    f.Field("parafing", &Pipe::parafing);
    f.Field("parafinMeltingVFX", &Pipe::parafinMeltingVFX);
    f.Field("matchObject", &Pipe::matchObject);
    f.Operation("HeatUp", &Pipe::HeatUp);
    f.Operation("StopHeatUp", &Pipe::StopHeatUp);
}

void Pipe::HeatUp(float duration) {
    // The old handle must be stopped before it is overwritten, or its wait could no longer be
    // cancelled.
    StopHeatUp();
    _heatUp = StartRoutine(HeatUpRoutine(duration));
}

void Pipe::StopHeatUp() {
    StopRoutine(_heatUp);
    _heatUp = {};
}

engine::Routine Pipe::HeatUpRoutine(float duration) {
    engine::Renderer* paraffin = nullptr;
    if (engine::GameObject* piece = parafing.Get()) paraffin = piece->GetComponent<engine::Renderer>();
    engine::Sequence chain = engine::Sequence::Create()
                                 .Append(MaterialValueToOne(meshRenderer.Get(), "_Slider", duration))
                                 .Append(MaterialValueToOne(paraffin, "_DissolveSlider", kParaffinSeconds));
    if (engine::GameObject* match = matchObject.Get()) {
        // Relative, so the drop is an offset from where the match stands: from y 30 it ends at 10.
        chain.Append(engine::TweenLocalMoveY(match->transform(), -kMatchDrop, kMatchSeconds).SetRelative());
    }
    // This wait runs beside the sequence's first stage and equals it in length, so the effect
    // appears as the paraffin's turn begins.
    co_await engine::WaitForSeconds{duration};
    if (engine::GameObject* effect = parafinMeltingVFX.Get()) effect->SetActive(true);
}

}  // namespace lab::mechanics_pressure_heat
