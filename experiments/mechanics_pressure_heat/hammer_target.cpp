/*
 * Listeners run while the hammer is still in its old place, and the hammer reference is read only
 * after them; if it is empty, the event is the sole effect.
 */
#include "experiments/mechanics_pressure_heat/hammer_target.h"

namespace lab::mechanics_pressure_heat {

void HammerTarget::Describe(engine::Fields<HammerTarget>& f) {
    f.Field("hammeredEvent", &HammerTarget::hammeredEvent);
    f.Field("hammerTransform", &HammerTarget::hammerTransform);
    f.Operation("HammerMe", &HammerTarget::HammerMe);
}

void HammerTarget::HammerMe() {
    hammeredEvent.Invoke();
    if (engine::Transform* hammer = hammerTransform.Get()) hammer->SetPosition(transform().position());
}

}  // namespace lab::mechanics_pressure_heat
