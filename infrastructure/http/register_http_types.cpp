/*
 * Binds the HTTP types to the names documents use, each registered by its kind: model, asset or
 * component. Changing a string here breaks documents that still carry the old name.
 */
#include "infrastructure/http/register_http_types.h"

#include "engine/serial/type_registry.h"
#include "infrastructure/http/check_internet_connection_imp.h"
#include "infrastructure/http/http_client_request_container.h"

namespace lab {

void RegisterHttpTypes(engine::TypeRegistry& registry) {
    registry.RegisterModel<HttpClientRequestConfig>("HttpClientRequestConfig");
    registry.RegisterAsset<HttpClientRequestContainer>("HttpClientRequestContainer");
    registry.RegisterComponent<CheckInternetConnectionImp>("CheckInternetConnectionImp");
}

}  // namespace lab
