// The analytics upload over the pipeline.
#pragma once

#include <memory>

#include "infrastructure/http/http_request.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/service_installer.h"
#include "services/analytics/analytics_service.h"

namespace lab {

// Fixes the path and the verb, so a caller supplies only the record, which becomes the whole body.
class SendAnalyticsData : public HttpRequest {
  public:
    static constexpr const char* kPath = "/user-interactions";

    explicit SendAnalyticsData(const engine::Json& data) : HttpRequest(data, kPath, HttpMethod::Post) {}
};

class AnalyticsServiceImp : public AnalyticsService {
  public:
    explicit AnalyticsServiceImp(std::shared_ptr<IHttpRequestHandler> httpRequestHandler);

    void SendAnalyticsEvent(engine::Json data) override;

  private:
    // Shared ownership keeps the pipeline alive for as long as this client exists, whatever
    // happens to the registry's own reference.
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
};

class AnalyticsServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
