// One request of the offline queue (the data field `RequestCache`).
//
// It lives below the client layer because the data store's field names it and the store is built
// before the queue service that fills it. The queue survives restarts as JSON text:
//
//     {"url": "/experiments-v2/<id>/1/mission/complete", "data": {"itemType": "3d"},
//      "method": {"Method": "POST"}}
//
// `data` is kept as JSON: a queued typed body is turned into JSON when it is queued, and after a
// restart the same JSON is sent again. The method is written as an object holding the method
// name; a bare name ("POST") is accepted when reading, and names match in any case.
#pragma once

#include <string>
#include <string_view>

#include "engine/net/http_client.h"
#include "engine/serial/json_model.h"

namespace lab {

// The stored form of a queued request's HTTP method.
struct RequestMethod {
    engine::HttpMethod Method = engine::HttpMethod::Get;
};

struct RequestCacheModel {
    // Relative to the API's base URL.
    std::string url;
    engine::Json data;
    RequestMethod method;

    static void Describe(engine::Fields<RequestCacheModel>& f) {
        f.Field("url", &RequestCacheModel::url);
        f.Field("data", &RequestCacheModel::data);
        f.Field("method", &RequestCacheModel::method);
    }
};

}  // namespace lab

namespace engine {

template <>
struct JsonCodec<lab::RequestMethod> {
    static void Read(const Json& j, lab::RequestMethod& v, JsonReadContext&) {
        if (j.is_null()) return;
        const Json* name = &j;
        if (j.is_object()) {
            name = json_detail::FindMember(j, "Method");
            if (name == nullptr || name->is_null()) return;
        }
        if (!name->is_string()) json_detail::ThrowMismatch("an HTTP method name", *name);
        const auto& text = name->get_ref<const std::string&>();
        for (auto method :
             {HttpMethod::Get, HttpMethod::Post, HttpMethod::Put, HttpMethod::Delete, HttpMethod::Head}) {
            if (json_detail::EqualsIgnoreAsciiCase(ToString(method), text)) {
                v.Method = method;
                return;
            }
        }
        throw JsonParseError("\"" + text + "\" is not an HTTP method");
    }

    static void Write(const lab::RequestMethod& v, Json& out) {
        out = Json::object();
        out["Method"] = std::string(ToString(v.Method));
    }
};

}  // namespace engine
