// Builds the comment client (it finds its own dependencies); registers it as SubmitCommentService.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class SubmitCommentServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
