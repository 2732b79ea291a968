/*
 * Sends the default grade with one PUT through the shared request handler and reduces the reply to
 * true or false. The installer looks the handler up while it runs, so the handler has to be
 * registered first. A client built with a null handler throws on the SetDegree call, not at
 * construction.
 */
#include "services/multi_grade/multi_grade_service_imp.h"

#include <stdexcept>
#include <utility>

namespace lab {

MultiGradeServiceImp::MultiGradeServiceImp(std::shared_ptr<IHttpRequestHandler> httpRequestHandler)
    : _httpRequestHandler(std::move(httpRequestHandler)) {}

engine::Task<bool> MultiGradeServiceImp::SetDegree(std::string degree) {
    if (!_httpRequestHandler) throw std::logic_error("MultiGradeService has no IHttpRequestHandler");
    // The local copy keeps the handler alive across the await, even if this service is destroyed
    // meanwhile.
    std::shared_ptr<IHttpRequestHandler> handler = _httpRequestHandler;
    DegreeRequest body;
    body.DefaultDegree = std::move(degree);
    auto request = std::make_shared<SetDegreeRequest>(body);
    std::shared_ptr<HttpResponse> response = co_await handler->SendRequest<HttpResponse>(request);
    if (!response) throw std::runtime_error("no answer to PUT /users/me/default-degree");
    // Only 200 counts as accepted: a 204 gives false, without an exception.
    co_return response->StatusCode == 200;
}

void MultiGradeServiceInstaller::InstallerService() {
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    RegisterService<MultiGradeService>(std::make_shared<MultiGradeServiceImp>(httpRequestHandler));
}

}  // namespace lab
