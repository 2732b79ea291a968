#include "experiments/chemistry_biology_earth/register_chemistry_biology_earth_types.h"

#include "experiments/chemistry_biology_earth/pipe_molecule_instancer.h"

namespace lab::chemistry_biology_earth {

void RegisterChemistryBiologyEarthTypes(engine::TypeRegistry& registry) {
    // Liquid-air distillation: the molecule pipes.
    registry.RegisterComponent<PipeMoleculeInstancer>("PipeMoleculeInstancer");
}

}  // namespace lab::chemistry_biology_earth
