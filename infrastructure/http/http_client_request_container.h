// Where the backend API is: the built-in data asset "HttpClientRequestContainer", one entry per
// deployment, the active one in use. Its base URL also serves the downloadable content.
//
// The asset ships with the app (assets/HttpClientRequestContainer.json). A build, the demo or a
// test points the app at another server with UseBaseUrl, before the infrastructure layer is
// installed: it changes the shared asset object itself, so every reader of the active entry (the
// pipeline, the content addresses) sees the same base URL.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serial/data_asset.h"

namespace lab {

struct HttpClientRequestConfig {
    bool isActivate = false;
    std::string baseUrl;
    // Carried in the asset; no code reads it.
    std::string addressableUrlFolder;

    static void Describe(engine::Fields<HttpClientRequestConfig>& f) {
        f.Field("isActivate", &HttpClientRequestConfig::isActivate);
        f.Field("baseUrl", &HttpClientRequestConfig::baseUrl);
        f.Field("addressableUrlFolder", &HttpClientRequestConfig::addressableUrlFolder);
    }
};

class HttpClientRequestContainer : public engine::DataAsset {
  public:
    static constexpr std::string_view kAssetName = "HttpClientRequestContainer";

    std::vector<HttpClientRequestConfig> configs;

    // The first entry whose isActivate is set, or null.
    const HttpClientRequestConfig* GetActivateConfig() const;
    HttpClientRequestConfig* GetActivateConfig();

    // The built-in asset; null when the app has none. Throws engine::DocumentError for a malformed
    // file.
    static std::shared_ptr<HttpClientRequestContainer> Load();

    // Makes `baseUrl` the base URL of the active entry of the built-in asset (the first entry is
    // made active when none is; an asset with one active entry is built when the app has none). A
    // trailing "/" is dropped, since request paths begin with one.
    // Throws std::invalid_argument unless `baseUrl` is an absolute http or https URL.
    static std::shared_ptr<HttpClientRequestContainer> UseBaseUrl(std::string_view baseUrl);

    static void Describe(engine::Fields<HttpClientRequestContainer>& f) {
        f.Field("configs", &HttpClientRequestContainer::configs);
    }
};

}  // namespace lab
