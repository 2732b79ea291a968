/*
 * Looks up the data store and the request pipeline and builds the report client from both; the
 * store has to be there first, because the client's constructor throws on a null one.
 */
#include "services/experiments/retrieve_report_service_installer.h"

#include <memory>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/experiments/retrieve_report_imp.h"

namespace lab {

void RetrieveReportServiceInstaller::InstallerService() {
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    RegisterService<RetrieveReportService>(
        std::make_shared<RetrieveReportImp>(dataManager, httpRequestHandler));
}

}  // namespace lab
