/*
 * Looks up the HTTP request handler when it runs, so that handler must be registered first for the
 * review client's calls to work.
 */
#include "services/review/review_service_installer.h"

#include <memory>

#include "services/review/review_service.h"

namespace lab {

void ReviewServiceInstaller::InstallerService() {
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    RegisterService<IReviewService>(std::make_shared<ReviewService>(httpRequestHandler, dataManager));
}

}  // namespace lab
