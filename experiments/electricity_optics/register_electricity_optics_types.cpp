#include "experiments/electricity_optics/register_electricity_optics_types.h"

#include "experiments/electricity_optics/cylinder_data.h"
#include "experiments/electricity_optics/electroscope_charged.h"
#include "experiments/electricity_optics/electroscope_controller.h"
#include "experiments/electricity_optics/electroscope_neutral.h"

namespace lab::electricity_optics {

void RegisterElectricityOpticsTypes(engine::TypeRegistry& registry) {
    // Electroscopes.
    registry.RegisterModel<MoverSettings>("MoverSettings");
    registry.RegisterComponent<ElectroscopeNeutral>("ElectroscopeNeutral");
    registry.RegisterComponent<ElectroscopeCharged>("ElectroscopeCharged");
    // The rubbing lessons' rods, and the electroscope lesson.
    registry.RegisterModel<CylinderData>("CylinderData");
    registry.RegisterComponent<ElectroscopeController>("ElectroscopeController");
}

}  // namespace lab::electricity_optics
