#include "experiments/mechanics_pressure_heat/register_mechanics_pressure_heat_types.h"

#include "experiments/mechanics_pressure_heat/molecule_system_instanced.h"
#include "experiments/mechanics_pressure_heat/pressure_color_controller.h"

namespace lab::mechanics_pressure_heat {

void RegisterMechanicsPressureHeatTypes(engine::TypeRegistry& registry) {
    // Gas-laws piston.
    registry.RegisterModel<scenariosLockedObjects>("scenariosLockedObjects");
    registry.RegisterComponent<MoleculeSystemInstanced>("MoleculeSystemInstanced");
    registry.RegisterComponent<PressureColorController>("PressureColorController");
}

}  // namespace lab::mechanics_pressure_heat
