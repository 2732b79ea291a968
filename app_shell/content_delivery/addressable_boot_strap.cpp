/*
 * Installs two hooks and a provider in the content catalogue, which then calls back into this
 * code. The request hook looks up the token and both base addresses on each call, so nothing is
 * cached here and a changed value counts from the next request.
 */
#include "app_shell/content_delivery/addressable_boot_strap.h"

#include "app_shell/content_delivery/custome_resource_providers.h"
#include "engine/content/content_catalog.h"
#include "engine/core/log.h"
#include "engine/net/url_encoding.h"
#include "engine/net/web_request.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/http/http_client_request_container.h"

namespace lab {
namespace {

// Empty when no container loads or when it has no active configuration.
std::string ApiBaseUrl() {
    auto container = HttpClientRequestContainer::Load();
    const HttpClientRequestConfig* active = container ? container->GetActivateConfig() : nullptr;
    return active ? active->baseUrl : std::string();
}

bool IsOwnServer(const std::string& url) {
    return engine::IsSameOrigin(url, engine::ContentCatalog::baseUrl()) ||
           engine::IsSameOrigin(url, ApiBaseUrl());
}

}  // namespace

void AddressableBootStrap::Init() {
    engine::ContentCatalog::SetWebRequestOverride(&AddressableBootStrap::AddAuthHeader);
    engine::ContentCatalog::SetInternalIdTransform(&AddressableBootStrap::LogAddress);
    // Used only for the bundles the catalogue lists under its id; the locator stays unregistered.
    engine::ContentCatalog::RegisterProvider(std::make_shared<CustomeResourceProviders>());
}

std::string AddressableBootStrap::LogAddress(const engine::ResourceLocation& location) {
    // A content address names a bundle or a key, never a credential; the query goes all the same.
    engine::Log::Info(kLogAddressPrefix + engine::UrlForLog(location.InternalId));
    return location.InternalId;
}

void AddressableBootStrap::AddAuthHeader(engine::WebRequest& request) {
    engine::Log::Info("AddAuthHeader");
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    if (!dataManager) return;
    const std::optional<std::string>& token = dataManager->GetValue<AccessToken>().Value;
    // An empty stored token counts as none; otherwise the header would be "Bearer " with nothing
    // after it.
    if (!token || token->empty()) return;
    if (!IsOwnServer(request.url())) return;
    request.SetRequestHeader("Authorization", "Bearer " + *token);
}

}  // namespace lab
