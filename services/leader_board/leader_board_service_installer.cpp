/*
 * Takes the request handler and data store from the locator at install time; make_shared matters
 * because the client resumes through a weak handle to itself.
 */
#include "services/leader_board/leader_board_service_installer.h"

#include <memory>

#include "services/leader_board/leader_board_service_imp.h"

namespace lab {

void LeaderBoardServiceInstaller::InstallerService() {
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    RegisterService<LeaderBoardService>(
        std::make_shared<LeaderBoardServiceImp>(httpRequestHandler, dataManager));
}

}  // namespace lab
