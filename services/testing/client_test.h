// Shared by the client tests: the app's start over the shared harness (stand-in with every route,
// infrastructure layer installed), the pipeline signed in as one stand-in user, and helpers that
// run frames until a task ends.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>

#include "engine/core/task.h"
#include "engine/net/network.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/register_data_fields.h"
#include "testing/lab_test.h"

namespace lab::testing {

class ClientTest : public LabTest {
  protected:
    static constexpr const char* kToken = "AT-1";
    static constexpr const char* kUserId = "user-1";

    void SetUp() override {
        LabTest::SetUp();
        SetupLayer();
        server().AddToken(kToken, kUserId);
        handler = ServiceLocator::FindService<IHttpRequestHandler>();
        ASSERT_NE(handler, nullptr);
        handler->SetAccessToken(kToken);
        dataManager = ServiceLocator::FindService<IDataManager>();
        ASSERT_NE(dataManager, nullptr);
    }

    // A store restored from what this one persisted, as the next run of the app builds it.
    static std::shared_ptr<IDataManager> NewDataManager() {
        return std::make_shared<DataManager>(RegisterDataFields().GetData());
    }

    static void SetOnline(bool online) {
        engine::Network::SetReachability(online ? engine::NetworkReachability::ViaLocalAreaNetwork
                                                : engine::NetworkReachability::NotReachable);
    }

    template <class T>
    bool RunUntilDone(const engine::Task<T>& task, double maxSeconds = 20.0) {
        return RunUntil([&] { return task.IsCompleted(); }, maxSeconds);
    }

    // The task's result; a task that fails fails the test.
    template <class T>
    T Await(const engine::Task<T>& task) {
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
    bool Fails(const engine::Task<T>& task) {
        EXPECT_TRUE(RunUntilDone(task));
        return task.IsFaulted();
    }

    // Frames until the main-thread queue has run what the clients handed it.
    static void Settle(int frames = 3) { Step(frames); }

    std::size_t Sent(const std::string& path) { return server().RequestsTo(path).size(); }

    std::shared_ptr<IHttpRequestHandler> handler;
    std::shared_ptr<IDataManager> dataManager;
};

}  // namespace lab::testing
