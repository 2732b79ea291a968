/*
 * Registers one comment client, which looks up the pipeline while being built, so that must be
 * installed earlier.
 */
#include "services/submit_comment/submit_comment_service_installer.h"

#include <memory>

#include "services/submit_comment/submit_comment_imp.h"

namespace lab {

void SubmitCommentServiceInstaller::InstallerService() {
    RegisterService<SubmitCommentService>(std::make_shared<SubmitCommentImp>());
}

}  // namespace lab
