#include "experiments/chemistry_biology_earth/register_chemistry_biology_earth_types.h"

namespace lab::chemistry_biology_earth {

void RegisterChemistryBiologyEarthTypes(engine::TypeRegistry& registry) {
    static_cast<void>(registry);
}

}  // namespace lab::chemistry_biology_earth
