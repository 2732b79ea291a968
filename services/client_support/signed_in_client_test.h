// For the tests of the clients in this library: the shared harness with the infrastructure layer
// installed as start-up installs it, signed in as one user of the stand-in, and helpers that run
// frames until a client's task ends.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "engine/net/network.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/popups/popup_manager.h"
#include "testing/lab_test.h"

namespace lab::testing {

class SignedInClientTest : public LabTest {
  protected:
    static constexpr const char* kToken = "AT-1";
    static constexpr const char* kUserId = "user-1";

    void SetUp() override {
        LabTest::SetUp();
        server().AddToken(kToken, kUserId);
        SetupLayer();
        handler = ServiceLocator::FindService<IHttpRequestHandler>();
        dataManager = ServiceLocator::FindService<IDataManager>();
        ASSERT_TRUE(handler && dataManager && ServiceLocator::FindService<IPopupManager>());
        handler->SetAccessToken(kToken);
    }

    static void SetOnline(bool online) {
        engine::Network::SetReachability(online ? engine::NetworkReachability::ViaLocalAreaNetwork
                                                : engine::NetworkReachability::NotReachable);
    }

    template <class T>
    static bool RunUntilDone(const engine::Task<T>& task, double maxSeconds = 20.0) {
        return RunUntil([&] { return task.IsCompleted(); }, maxSeconds);
    }
    // The task's result; a task that fails fails the test.
    template <class T>
    static T Await(const engine::Task<T>& task) {
        EXPECT_TRUE(RunUntilDone(task));
        if (task.IsFaulted()) {
            try {
                std::rethrow_exception(task.Exception());
            } catch (const std::exception& error) {
                ADD_FAILURE() << "the task failed: " << error.what();
            }
            return T{};
        }
        return task.Result();
    }
    // True when the task ended with an error.
    template <class T>
    static bool Fails(const engine::Task<T>& task) {
        EXPECT_TRUE(RunUntilDone(task));
        return task.IsFaulted();
    }

    std::size_t Sent(const std::string& path) { return server().RequestsTo(path).size(); }

    // The connection dialogs open now, oldest first.
    static std::vector<Popup_NoInternet*> ConnectionDialogs() {
        std::vector<Popup_NoInternet*> open;
        auto* manager = dynamic_cast<PopupManager*>(ServiceLocator::FindService<IPopupManager>().get());
        if (!manager) return open;
        for (const auto& popup : manager->_popups) {
            if (auto* dialog = dynamic_cast<Popup_NoInternet*>(popup.Get())) open.push_back(dialog);
        }
        return open;
    }

    std::shared_ptr<IHttpRequestHandler> handler;
    std::shared_ptr<IDataManager> dataManager;
};

}  // namespace lab::testing
