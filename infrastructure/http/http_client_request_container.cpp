/*
 * Finds the active deployment entry in the shared asset and lets a caller redirect it to another
 * base URL. Loading registers the HTTP types first, and a redirect edits the loaded object in
 * place or adds a new one under the same name.
 */
#include "infrastructure/http/http_client_request_container.h"

#include <stdexcept>
#include <string>

#include "engine/net/url_encoding.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/http/register_http_types.h"

namespace lab {

const HttpClientRequestConfig* HttpClientRequestContainer::GetActivateConfig() const {
    for (const auto& config : configs) {
        if (config.isActivate) return &config;
    }
    return nullptr;
}

HttpClientRequestConfig* HttpClientRequestContainer::GetActivateConfig() {
    // std::as_const selects the const overload; without it this method would call itself.
    return const_cast<HttpClientRequestConfig*>(std::as_const(*this).GetActivateConfig());
}

std::shared_ptr<HttpClientRequestContainer> HttpClientRequestContainer::Load() {
    RegisterHttpTypes(engine::TypeRegistry::Get());
    return engine::Resources::Load<HttpClientRequestContainer>(kAssetName);
}

std::shared_ptr<HttpClientRequestContainer> HttpClientRequestContainer::UseBaseUrl(std::string_view baseUrl) {
    // Checked before loading, so a bad URL leaves the asset untouched.
    if (!engine::IsAbsoluteHttpUrl(baseUrl)) {
        throw std::invalid_argument("\"" + std::string(baseUrl) + "\" is not an absolute http or https URL");
    }
    auto container = Load();
    if (!container) {
        container = std::make_shared<HttpClientRequestContainer>();
        engine::AssetDatabase::Get().Add(std::string(kAssetName), container);
    }
    HttpClientRequestConfig* active = container->GetActivateConfig();
    if (!active) {
        // An empty list gets a default entry first, because front() on an empty vector is
        // undefined.
        if (container->configs.empty()) container->configs.emplace_back();
        active = &container->configs.front();
        active->isActivate = true;
    }
    // Request paths begin with "/" and are appended as they are.
    while (baseUrl.ends_with('/')) baseUrl.remove_suffix(1);
    // With "host//" cut to "host", the path "/echo" gives "host/echo".
    active->baseUrl = std::string(baseUrl);
    return container;
}

}  // namespace lab
