/*
 * Resolves the report-card client's three collaborators from the service locator and hands them to
 * one shared instance.
 */
#include "services/karname/karname_service_installer.h"

#include <memory>

#include "services/karname/karname_service_imp.h"

namespace lab {

void KarnameServiceInstaller::InstallerService() {
    // Looked up once, now: their own installers have to run earlier.
    auto courseService = ServiceLocator::FindService<CourseService>();
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    RegisterService<KarnameService>(
        std::make_shared<KarnameServiceImp>(courseService, httpRequestHandler, dataManager));
}

}  // namespace lab
