/*
 * Passes one registry through the registration function of each module in turn, from the engine to
 * the menus. It holds no state of its own; everything registered ends up in the caller's registry.
 */
#include "app/register_app_types.h"

#include "app_shell/register_app_shell_types.h"
#include "engine/register_engine_types.h"
#include "experiment_framework/register_experiment_framework_types.h"
#include "experiments/chemistry_biology_earth/register_chemistry_biology_earth_types.h"
#include "experiments/electricity_optics/register_electricity_optics_types.h"
#include "experiments/mechanics_pressure_heat/register_mechanics_pressure_heat_types.h"
#include "infrastructure/register_infrastructure_types.h"
#include "menus/register_menus_types.h"
#include "services/register_services_types.h"

namespace lab {

// A new module needs both its include above and its call here; the include alone registers
// nothing.
void RegisterAppTypes(engine::TypeRegistry& registry) {
    engine::RegisterEngineTypes(registry);
    RegisterInfrastructureTypes(registry);
    RegisterServicesTypes(registry);
    framework::RegisterExperimentFrameworkTypes(registry);
    mechanics_pressure_heat::RegisterMechanicsPressureHeatTypes(registry);
    electricity_optics::RegisterElectricityOpticsTypes(registry);
    chemistry_biology_earth::RegisterChemistryBiologyEarthTypes(registry);
    RegisterAppShellTypes(registry);
    RegisterMenusTypes(registry);
}

}  // namespace lab
