// The comment client: one POST per comment, not awaited.
#pragma once

#include <memory>
#include <string>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/submit_comment/submit_comment_service.h"

namespace lab {

class SubmitCommentImp : public SubmitCommentService {
  public:
    // Looks up the pipeline and the data store itself; only the pipeline is used.
    SubmitCommentImp();

    void SubmitComment(std::string experimentId, std::string comment, int stars) override;

  private:
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    std::shared_ptr<IDataManager> _dataManager;
};

}  // namespace lab
