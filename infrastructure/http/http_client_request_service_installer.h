// Step 2 of the infrastructure layer: the HTTP pipeline over the active base URL.
#pragma once

#include <stdexcept>

#include "infrastructure/service_installer.h"

namespace lab {

// The asset "HttpClientRequestContainer" is missing or has no active entry.
class BaseUrlNotConfigured : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class HttpClientRequestServiceInstaller : public ServiceInstaller {
  public:
    // Throws BaseUrlNotConfigured (and engine::DocumentError for a malformed asset).
    void InstallerService() override;
};

}  // namespace lab
