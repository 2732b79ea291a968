// The lemon battery: lemons (0.9 V each, in series) dragged into their places and one lamp at a time
// into a socket; lamps differ in resistance. There is no switch: with a lamp placed the current is
// lemons x 0.9 / the lamp's ohms, and the lamp glows with c squared, c = clamp01((I - 0.45) / 2.25),
// 0 with no lemon. The glow glides there in 0.3 s.
//
// Rules it keeps:
// - One lamp at a time: placing another returns the one in place first (a swap).
// - The placement objective is reported (in order) once for each new highest number of lemons and
//   lamps placed, so a swap or a lemon taken out and put back reports nothing; the lamp-change
//   objective is reported (in order) on every lamp placement, the first one included.
// - With no lamp placed the glow is left as it was: no tween starts.
// - Taking out a lemon that is not in its place changes nothing.
// - A lamp of 0 ohms or less gives no current and one warning for each time it is asked.
// - Lamp sockets keep their drop volumes as the scene set them; only the lemon places are switched.
// - PlaceLemon and PlaceLamp keep their own reference to the place: the drop may clear the current
//   one while they still run.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/physics/sphere_collider.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiments/electricity_optics/light_bulb_place_holder.h"

namespace lab::electricity_optics {

struct LemonBatteryPlaceHolder {
    // The wired lemon; it also names the place for removal.
    engine::Ref<engine::GameObject> LemonBatteryModel;
    // The loose cable shown while the place is empty.
    engine::Ref<engine::GameObject> Cable;
    bool LemonIsPlaced = false;
    engine::Ref<engine::GameObject> DraggableLemonObject;
    engine::Ref<engine::GameObject> PlaceholderParticleObject;
    engine::Ref<engine::SphereCollider> PlaceCollider;
    // Tapping it takes the lemon out; shown while the lemon is placed.
    engine::Ref<engine::GameObject> ClickableColliderForReset;

    void SetPlaced(bool placed);
    void SetColliderEnabled(bool enabled) const;

    static void Describe(engine::Fields<LemonBatteryPlaceHolder>& f);
};

class LemonCircuitController : public engine::Component {
  public:
    static constexpr float LEMON_VOLTAGE = 0.9f;
    static constexpr float MIN_CURRENT = 0.45f;
    static constexpr float MAX_CURRENT = 2.7f;
    static constexpr float kGlowSeconds = 0.3f;
    static constexpr float kGlowGamma = 2.0f;

    std::shared_ptr<framework::ObjectiveID> _placeLemonAndLampsObjectiveID;
    std::shared_ptr<framework::ObjectiveID> _changeLampObjectiveID;
    std::vector<LemonBatteryPlaceHolder> _lemonBatteryPlaceHolders;
    Sockets _lightBulbPlaceHolders;

    // Indices into the two lists.
    std::optional<std::size_t> _currentLemonPlaceHolder;
    std::optional<std::size_t> _currentLampPlaceHolder;
    engine::Ref<engine::GameObject> _pickedLemon;
    engine::Ref<engine::GameObject> _pickedLamp;
    int _placedLemonCount = 0;
    int _placedLampCount = 0;
    int _lemonsAndLampPlacedCount = 0;
    int _lemonsAndLampPlacedDoneQuestCount = 0;

    void SetLemonPlaceParticleActive(engine::GameObject* pickedLemon);
    void DropLemon();
    void PlaceLemon();
    void RemoveLemonFromPlace(engine::GameObject* placedLemon);
    void SetLampPlaceParticleActive(engine::GameObject* pickedLamp);
    void DropLamp();
    void PlaceLamp();
    void RemoveLampFromPlace();

    float CalculateCurrentValue() const;
    float CalculateGlowIntensity(float current, float gamma) const;

    static void Describe(engine::Fields<LemonCircuitController>& f);

  private:
    void SetPlaceHoldersCollider(bool enabled) const;
    void UpdateLampGlowIntensity() const;
    void UpdateCircuit() const;
    // Whether a placed lamp was there to return.
    bool ReturnPlacedLamp();
    void ReportPlacement();
};

}  // namespace lab::electricity_optics
