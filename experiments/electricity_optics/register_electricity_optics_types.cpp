/*
 * Ties the C++ classes of these experiments to the names they are registered under, in one
 * function that fills the registry it is given. Components and plain models go through separate
 * calls, RegisterComponent and RegisterModel, so a type's kind is decided by the call chosen here.
 * The lines are grouped by lesson and share nothing but the registry; none uses the result of
 * another. A new type needs its header among the includes and a line in the function.
 */
#include "experiments/electricity_optics/register_electricity_optics_types.h"

#include "experiments/electricity_optics/besher.h"
#include "experiments/electricity_optics/cf_axis_visualizer.h"
#include "experiments/electricity_optics/conducntivity_model_list_activator.h"
#include "experiments/electricity_optics/curve_mirror1_controller.h"
#include "experiments/electricity_optics/cylinder_data.h"
#include "experiments/electricity_optics/electric_charge_effect_controller.h"
#include "experiments/electricity_optics/electricity_circuit_controller.h"
#include "experiments/electricity_optics/electroscope_charged.h"
#include "experiments/electricity_optics/electroscope_controller.h"
#include "experiments/electricity_optics/electroscope_neutral.h"
#include "experiments/electricity_optics/image_formation_controller.h"
#include "experiments/electricity_optics/laser_aim.h"
#include "experiments/electricity_optics/laser_path_renderer.h"
#include "experiments/electricity_optics/lemon_circuit_controller.h"
#include "experiments/electricity_optics/lens_focus_spot.h"
#include "experiments/electricity_optics/light_bulb_place_holder.h"
#include "experiments/electricity_optics/lightning_bolt_script.h"
#include "experiments/electricity_optics/lightning_sequence_manager.h"
#include "experiments/electricity_optics/magnifier_controller.h"
#include "experiments/electricity_optics/mirror_focus_spot.h"
#include "experiments/electricity_optics/mirror_reflection_camera.h"
#include "experiments/electricity_optics/move_between_local_points.h"
#include "experiments/electricity_optics/optical_axis.h"
#include "experiments/electricity_optics/polar_system_controller.h"
#include "experiments/electricity_optics/polar_system_instanced.h"
#include "experiments/electricity_optics/prism_controller.h"
#include "experiments/electricity_optics/screen_image_projector.h"
#include "experiments/electricity_optics/sphere_charging_controller.h"
#include "experiments/electricity_optics/string_controller.h"

namespace lab::electricity_optics {

// Works only on the registry passed in and keeps no state of its own. Each name is a string
// written apart from the class, so renaming a class leaves its registered name as it was, and the
// compiler does not notice when the two differ. Whatever looks a type up by name depends on the
// string, not on the class.
void RegisterElectricityOpticsTypes(engine::TypeRegistry& registry) {
    // Electroscopes.
    registry.RegisterModel<MoverSettings>("MoverSettings");
    registry.RegisterComponent<ElectroscopeNeutral>("ElectroscopeNeutral");
    registry.RegisterComponent<ElectroscopeCharged>("ElectroscopeCharged");
    // The rubbing lessons' rods, and the electroscope lesson.
    registry.RegisterModel<CylinderData>("CylinderData");
    registry.RegisterComponent<ElectroscopeController>("ElectroscopeController");
    // The circuit boards and their lamp sockets.
    registry.RegisterModel<LightBulbPlaceHolder>("LightBulbPlaceHolder");
    registry.RegisterComponent<ElectricityCircuitController>("ElectricityCircuitController");
    // No include carries this class's own name; it comes in through one of the other headers.
    // Check for such types before dropping an include that seems to serve a single class.
    registry.RegisterComponent<ElectricIgnitionController>("ElectricIgnitionController");
    // Also without a header of its own name among the includes. It is a model, unlike the
    // controller registered after it.
    registry.RegisterModel<LemonBatteryPlaceHolder>("LemonBatteryPlaceHolder");
    registry.RegisterComponent<LemonCircuitController>("LemonCircuitController");
    // The conductivity of solutions.
    registry.RegisterComponent<Besher>("Besher");
    // The spelling is the same in the class, the string and the header's name. Changing it in the
    // string alone would register the component under another name.
    registry.RegisterComponent<ConducntivityModelListActivator>("ConducntivityModelListActivator");
    // The hanging string and the cloths' rubbing motion of the rod lessons.
    registry.RegisterComponent<StringController>("StringController");
    registry.RegisterComponent<MoveBetweenLocalPoints>("MoveBetweenLocalPoints");
    // The charged-rod attraction lesson.
    registry.RegisterComponent<ElectricChargeEffectController>("ElectricChargeEffectController");
    // The sphere-charging lesson.
    registry.RegisterComponent<SphereChargingController>("SphereChargingController");
    // The prism laser.
    registry.RegisterComponent<LaserPathRenderer>("LaserPathRenderer");
    // PrismLaserSceneTest opens the PrismLaser scene and stops in its set-up unless it finds both
    // this component and LaserPathRenderer there.
    registry.RegisterComponent<LaserAim>("LaserAim");
    registry.RegisterComponent<PrismController>("PrismController");
    // The concave mirror's image.
    registry.RegisterComponent<OpticalAxis>("OpticalAxis");
    registry.RegisterComponent<ImageFormationController>("ImageFormationController");
    registry.RegisterComponent<ScreenImageProjector>("ScreenImageProjector");
    registry.RegisterComponent<CFAxisVisualizer>("CFAxisVisualizer");
    registry.RegisterComponent<CurveMirror1Controller>("CurveMirror1Controller");
    // Focus spots and the magnifying glass.
    registry.RegisterComponent<MirrorFocusSpot>("MirrorFocusSpot");
    registry.RegisterComponent<LensFocusSpot>("LensFocusSpot");
    registry.RegisterComponent<MagnifierController>("MagnifierController");
    registry.RegisterComponent<MirrorReflectionCamera>("MirrorReflectionCamera");
    // Lightning, and the polar molecules whose field drives it.
    registry.RegisterComponent<LightningBoltScript>("LightningBoltScript");
    registry.RegisterComponent<LightningSequenceManager>("LightningSequenceManager");
    // The type is nested in PolarSystem_Instanced, but the name leaves the outer class out.
    // Another nested type called MoleculeType would therefore need a different string to be told
    // apart from this one.
    registry.RegisterModel<PolarSystem_Instanced::MoleculeType>("MoleculeType");
    registry.RegisterComponent<PolarSystem_Instanced>("PolarSystem_Instanced");
    registry.RegisterComponent<PolarSystemController>("PolarSystemController");
}

}  // namespace lab::electricity_optics
