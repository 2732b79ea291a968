/*
 * Builds the request handler on the active base URL and registers it; a missing asset or active
 * entry throws before anything is registered.
 */
#include "infrastructure/http/http_client_request_service_installer.h"

#include <memory>

#include "infrastructure/http/http_client_request.h"
#include "infrastructure/http/http_client_request_container.h"

namespace lab {

void HttpClientRequestServiceInstaller::InstallerService() {
    auto container = HttpClientRequestContainer::Load();
    if (!container) throw BaseUrlNotConfigured("the data asset \"HttpClientRequestContainer\" is missing");
    const HttpClientRequestConfig* config = container->GetActivateConfig();
    if (!config) {
        throw BaseUrlNotConfigured("the data asset \"HttpClientRequestContainer\" has no active entry");
    }
    // The handler keeps its own copy of the URL, so later asset changes do not reach it.
    RegisterService<IHttpRequestHandler>(std::make_shared<HttpClientRequest>(config->baseUrl));
}

}  // namespace lab
