/*
 * Builds one shared experiment client and registers it under its interface, so callers find it by
 * RetrieveExperimentService.
 */
#include "services/experiments/retrieve_experiment_service_installer.h"

#include <memory>

#include "services/experiments/retrieve_experiment_imp.h"

namespace lab {

void RetrieveExperimentServiceInstaller::InstallerService() {
    RegisterService<RetrieveExperimentService>(
        std::make_shared<RetrieveExperimentImp>(engine::Dispatcher::Main()));
}

}  // namespace lab
