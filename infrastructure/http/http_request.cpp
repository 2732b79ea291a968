/*
 * Turns a request object into the engine's message: CreateRequestMessage settles the URL first,
 * then copies method and headers, and asks ShouldIncludeRequestBody whether the body goes along.
 */
#include "infrastructure/http/http_request.h"

#include <stdexcept>

#include "engine/net/url_encoding.h"

namespace lab {

bool HttpRequest::ShouldIncludeRequestBody(HttpMethod method) const {
    switch (method) {
        case HttpMethod::Post:
        case HttpMethod::Put:
            return true;
        case HttpMethod::Delete:
            return body.has_value();
        case HttpMethod::Get:
        case HttpMethod::Head:
            return false;
    }
    // Reached only for a value outside the listed methods, which then carries no body.
    return false;
}

engine::HttpRequestMessage HttpRequest::CreateRequestMessage(const std::string& baseUrl) {
    if (Url.find("http://") == std::string::npos && Url.find("https://") == std::string::npos) {
        // Plain concatenation adds no slash: base "host/api" needs "/users", since "users" would
        // give "host/apiusers".
        Url = baseUrl + Url;
    }
    if (!engine::IsAbsoluteHttpUrl(Url)) {
        throw std::invalid_argument("\"" + Url + "\" is not an absolute http or https URL");
    }

    engine::HttpRequestMessage message;
    message.method = Method;
    message.url = Url;
    for (const auto& [name, value] : Headers) message.headers.emplace_back(name, value);
    // POST and PUT pass the first test even without a body, so the second keeps an empty optional
    // from being dereferenced. A body set on a GET is dropped silently.
    if (ShouldIncludeRequestBody(Method) && body) message.jsonBody = engine::JsonModel::Dump(*body);
    return message;
}

}  // namespace lab
