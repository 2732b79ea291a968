// The feedback lists over the course client.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/service_installer.h"
#include "services/course/course_service.h"
#include "services/feed_back/feed_back_service.h"

namespace lab {

// Rebuilds both lists from the course service on each call and keeps neither.
class FeedBackServiceImp : public FeedBackService {
  public:
    // Used as it stands in each sample, trailing space included; the course name travels in its
    // own field.
    static constexpr std::string_view kSampleTitle = "This is a sample feedback title for ";

    // Accepts a null course service; the two list calls then fail with std::logic_error.
    FeedBackServiceImp(std::shared_ptr<IDataManager> dataManager,
                       std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                       std::shared_ptr<CourseService> courseService);

    void SendFeedBack(std::string feedbackText, std::string experimentId) override;
    engine::Task<std::vector<FeedBackFilterModel>> GetFeedBackFilters() override;
    engine::Task<std::vector<FeedBackModel>> GetFeedBacks(std::string filterId) override;

  private:
    std::shared_ptr<IDataManager> _dataManager;
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    // The source of both lists; shared, so that a running call can hold on to it.
    std::shared_ptr<CourseService> _courseService;
};

// The course client must be installed first.
class FeedBackServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
