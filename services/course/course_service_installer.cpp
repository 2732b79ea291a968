/*
 * Builds the course service from the data store and the request handler found in the registry, so
 * both have to be registered before it runs.
 */
#include "services/course/course_service_installer.h"

#include <memory>

#include "services/course/course_service_imp.h"

namespace lab {

void CourseServiceInstaller::InstallerService() {
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    RegisterService<CourseService>(std::make_shared<CourseServiceImp>(dataManager, httpRequestHandler));
}

}  // namespace lab
