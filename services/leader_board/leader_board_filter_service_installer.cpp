/*
 * Resolves the data store and the course client from the service locator at install time and
 * passes what it finds to the filter's constructor.
 */
#include "services/leader_board/leader_board_filter_service_installer.h"

#include <memory>

#include "services/leader_board/leader_board_filter_imp.h"

namespace lab {

void LeaderBoardFilterServiceInstaller::InstallerService() {
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    auto courseService = ServiceLocator::FindService<CourseService>();
    RegisterService<LeaderBoardFilterService>(
        std::make_shared<LeaderBoardFilterImp>(dataManager, courseService));
}

}  // namespace lab
