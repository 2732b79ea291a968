/*
 * Resolves both dependencies once, at install time, so the registered road-map client keeps what
 * the service locator returned at that moment.
 */
#include "services/retrieve_roadmap/retrieve_roadmap_service_installer.h"

#include <memory>

#include "services/retrieve_roadmap/retrieve_roadmap_imp.h"

namespace lab {

void RetrieveRoadmapServiceInstaller::InstallerService() {
    auto courseService = ServiceLocator::FindService<CourseService>();
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    RegisterService<IRetrieveRoadmap>(std::make_shared<RetrieveRoadmapImp>(courseService, dataManager));
}

}  // namespace lab
