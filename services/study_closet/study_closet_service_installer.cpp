/*
 * Wires the study-closet client to its two dependencies.
 */
#include "services/study_closet/study_closet_service_installer.h"

#include <memory>

#include "services/study_closet/study_closet_service_imp.h"

namespace lab {

// Both lookups happen at once, so the data store and the request handler must be registered before
// this runs.
void StudyClosetServiceInstaller::InstallerService() {
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    RegisterService<StudyClosetService>(
        std::make_shared<StudyClosetServiceImp>(dataManager, httpRequestHandler));
}

}  // namespace lab
