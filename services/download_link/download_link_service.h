// Opens the link to the new build in the system browser.
#pragma once

#include <string>

#include "engine/serial/json_model.h"
#include "infrastructure/service_locator.h"

namespace lab {

// The configuration entry "downloadLink".
struct DownloadLinkConfigModel {
    std::string Url;

    static void Describe(engine::Fields<DownloadLinkConfigModel>& f) {
        f.Field("url", &DownloadLinkConfigModel::Url);
    }
};

class DownloadLinkService : public Service {
  public:
    // Runs in the background: the URL is opened on the main thread through the dispatcher; a
    // missing entry opens nothing, and a failure reaches only the log.
    virtual void OpenDownloadLink() = 0;
};

}  // namespace lab
