/*
 * Wraps an analytics record in a POST request and passes it, with the pipeline, to the shared
 * helper that sends without waiting.
 */
#include "services/analytics/analytics_service_imp.h"

#include <utility>

#include "services/background_calls.h"

namespace lab {

AnalyticsServiceImp::AnalyticsServiceImp(std::shared_ptr<IHttpRequestHandler> httpRequestHandler)
    : _httpRequestHandler(std::move(httpRequestHandler)) {}

void AnalyticsServiceImp::SendAnalyticsEvent(engine::Json data) {
    // The label begins the warning logged for a refused upload, and the tests match that text.
    SendWithoutWaiting(_httpRequestHandler, std::make_shared<SendAnalyticsData>(data),
                       "interaction analytics upload");
}

void AnalyticsServiceInstaller::InstallerService() {
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    RegisterService<AnalyticsService>(std::make_shared<AnalyticsServiceImp>(httpRequestHandler));
}

}  // namespace lab
