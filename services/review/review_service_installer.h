// Builds the review client; registers it as IReviewService.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class ReviewServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
