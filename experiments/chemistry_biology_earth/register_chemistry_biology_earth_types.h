// The component and model types of the chemistry, biology and earth-science experiments, for the app-wide
// registration (app/register_app_types.cpp).
#pragma once

#include "engine/serial/type_registry.h"

namespace lab::chemistry_biology_earth {

void RegisterChemistryBiologyEarthTypes(engine::TypeRegistry& registry);

}  // namespace lab::chemistry_biology_earth
