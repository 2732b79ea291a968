// The default-grade update over the pipeline: PUT "/users/me/default-degree".
#pragma once

#include <memory>
#include <string>

#include "engine/serial/json_model.h"
#include "infrastructure/http/http_request.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/service_installer.h"
#include "services/multi_grade/multi_grade_service.h"

namespace lab {

// JSON body of the PUT: a degree of "7" is written as {"defaultDegree": "7"}.
struct DegreeRequest {
    std::string DefaultDegree;

    // The key is the wire name and differs from the member in its first letter; the member can be
    // renamed freely, the key cannot.
    static void Describe(engine::Fields<DegreeRequest>& f) {
        f.Field("defaultDegree", &DegreeRequest::DefaultDegree);
    }
};

class SetDegreeRequest : public HttpRequest {
  public:
    static constexpr const char* kPath = "/users/me/default-degree";

    explicit SetDegreeRequest(const DegreeRequest& body) : HttpRequest(body, kPath, HttpMethod::Put) {}
};

// Any status but 200 comes back as false, while a missing handler or a missing response is an
// exception.
class MultiGradeServiceImp : public MultiGradeService {
  public:
    explicit MultiGradeServiceImp(std::shared_ptr<IHttpRequestHandler> httpRequestHandler);

    engine::Task<bool> SetDegree(std::string degree) override;

  private:
    // May be null; SetDegree checks it before use.
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
};

class MultiGradeServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
