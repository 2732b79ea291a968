// Shared by the account clients' tests: the shared harness with the infrastructure layer installed
// (the real pipeline pointed at the stand-in, the data store over the test's folder), a fixed
// device id, and a check after each test that no token, code or password reached a log line.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/device/system_info.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/http/http_client_request.h"
#include "services/auth/sign_in_calls.h"
#include "standin/account_routes.h"
#include "standin/stand_in_server.h"
#include "testing/lab_test.h"

namespace lab::testing {

// Another code of the same length: each digit moved on by one.
inline std::string WrongCode(std::string code) {
    for (char& c : code) c = c >= '0' && c <= '9' ? static_cast<char>('0' + (c - '0' + 1) % 10) : c;
    return code;
}

// Whether `secret` stands in `text`; a code made only of digits counts only where it is not part
// of a longer number (a phone number, a port).
inline bool Shows(const std::string& text, const std::string& secret) {
    const bool digits = secret.find_first_not_of("0123456789") == std::string::npos;
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 1)) {
        if (!digits) return true;
        const bool digitBefore = at > 0 && std::isdigit(static_cast<unsigned char>(text[at - 1]));
        const std::size_t end = at + secret.size();
        const bool digitAfter = end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]));
        if (!digitBefore && !digitAfter) return true;
    }
    return false;
}

class AccountTest : public LabTest {
  protected:
    static constexpr const char* kDevice = "7d4c2f0e-1b3a-4c5d-9e8f-0a1b2c3d4e5f";
    static constexpr const char* kOtherDevice = "0f9e8d7c-6b5a-4321-8fed-cba987654321";

    void SetUp() override {
        LabTest::SetUp();
        engine::SystemInfo::SetDeviceUniqueIdentifier(kDevice);
        SetupLayer();
        handler = std::dynamic_pointer_cast<HttpClientRequest>(
            std::shared_ptr<IHttpRequestHandler>(ServiceLocator::FindService<IHttpRequestHandler>()));
        dataManager = ServiceLocator::FindService<IDataManager>();
        ASSERT_TRUE(handler && dataManager);
    }

    void TearDown() override {
        ExpectNoSecretLogged();
        LabTest::TearDown();
    }

    template <class T>
    T Await(const engine::Task<T>& task) {
        EXPECT_TRUE(RunUntilDone(task)) << "the task did not complete";
        if constexpr (std::is_void_v<T>)
            task.Result();
        else
            return task.Result();
    }

    template <class T>
    static bool RunUntilDone(const engine::Task<T>& task, double maxSeconds = 20.0) {
        return RunUntil([&] { return task.IsCompleted(); }, maxSeconds);
    }

    // The exception the task ended with, or a failure when it ended otherwise.
    template <class E, class T>
    std::optional<E> AwaitFailure(const engine::Task<T>& task) {
        if (!RunUntilDone(task)) {
            ADD_FAILURE() << "the task did not complete";
            return std::nullopt;
        }
        try {
            task.Result();
        } catch (const E& error) {
            return error;
        } catch (const std::exception& other) {
            ADD_FAILURE() << "ended with another error: " << other.what();
            return std::nullopt;
        }
        ADD_FAILURE() << "the task succeeded";
        return std::nullopt;
    }

    // Asks the stand-in for a code for `phone` and returns it.
    std::string NewCode(const std::string& phone) {
        Await(sign_in::SendRequestOtpCode(handler, PhoneNumberDto{phone}));
        auto code = standin::IssuedCode(server().Store(), phone);
        EXPECT_TRUE(code.has_value()) << "no code was issued for " << phone;
        return Remember(code.value_or(""));
    }

    // A token, code or password that must never be logged.
    const std::string& Remember(const std::string& secret) {
        if (!secret.empty()) secrets.insert(secret);
        return secret;
    }

    // Every code, token and password the test saw, or that went over the wire, against every line.
    void ExpectNoSecretLogged() {
        for (const auto& request : server().Requests()) {
            const auto body = request.Json();
            if (body.is_object()) {
                for (const char* member : {"otp", "refreshToken", "accessToken", "password"}) {
                    if (body.contains(member) && body[member].is_string())
                        Remember(body[member].get<std::string>());
                }
            }
            const std::string authorization = request.Header("Authorization");
            if (authorization.size() > 7) Remember(authorization.substr(7));
        }
        for (const auto& [refreshToken, session] : server().Store().Entries(standin::SessionsTable)) {
            Remember(refreshToken);
            Remember(nlohmann::json::parse(session).value("accessToken", ""));
        }
        // A five-digit code could match the server's port by chance; the URL itself holds no secret.
        const std::string baseUrl = server().BaseUrl();
        for (const auto& line : log().Lines()) {
            std::string text = line.text;
            for (auto at = text.find(baseUrl); at != std::string::npos; at = text.find(baseUrl, at))
                text.erase(at, baseUrl.size());
            for (const auto& secret : secrets) {
                EXPECT_FALSE(Shows(text, secret)) << "a secret reached the log: " << line.text;
            }
        }
    }

    bool AcceptsToken() {
        // A protected route answers 200 only to a token from the stand-in's table.
        auto task = handler->SendRequest<HttpResponse>(
            std::make_shared<HttpRequest>(nullptr, "/user-profile", HttpMethod::Get));
        auto response = Await(task);
        return response && response->StatusCode == 200;
    }

    std::shared_ptr<HttpClientRequest> handler;
    std::shared_ptr<IDataManager> dataManager;
    std::set<std::string> secrets;
};

}  // namespace lab::testing
