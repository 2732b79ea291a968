// The experiment framework's contribution to the app-wide type registration: every component and
// data asset an experiment scene document may name.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace lab::framework {

void RegisterExperimentFrameworkTypes(engine::TypeRegistry& registry);

}  // namespace lab::framework
