/*
 * Checks the permission queries, the request queue and the settings-page record through the public
 * static methods. The tests share process-wide state and expect to start from its defaults, such
 * as no stored queries and an open count of zero. Failures are told apart from a plain false by
 * comparing with an empty optional.
 */
#include "engine/device/permissions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/core/log.h"
#include "engine/device/application.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

TEST(Permissions, HeadlessDefaultsAreNotGranted) {
    EXPECT_EQ(Permissions::HasUserAuthorizedPermission(Permissions::Camera), false);
    EXPECT_EQ(Permissions::AreNotificationsEnabled(), false);
    Permissions::SetGranted(Permissions::Camera, true);
    Permissions::SetNotificationsEnabled(true);
    EXPECT_EQ(Permissions::HasUserAuthorizedPermission(Permissions::Camera), true);
    EXPECT_EQ(Permissions::AreNotificationsEnabled(), true);
    // Granting one permission must not leak into another: a name without a stored query still
    // reads false.
    EXPECT_EQ(Permissions::HasUserAuthorizedPermission("android.permission.RECORD_AUDIO"), false);
}

TEST(Permissions, AFailingQueryIsReportedAsFailure) {
    // Created before the queries run, so that it sees the warning they cause.
    LogCapture log;
    Permissions::SetPermissionQuery(Permissions::Camera, [] { return std::optional<bool>(); });
    Permissions::SetNotificationsQuery(
        []() -> std::optional<bool> { throw std::runtime_error("service down"); });
    EXPECT_EQ(Permissions::HasUserAuthorizedPermission(Permissions::Camera), std::nullopt);
    EXPECT_EQ(Permissions::AreNotificationsEnabled(), std::nullopt) << "not a guessed false";
    // Only the throwing notifications query logs this text; the camera query returns an empty
    // optional, which Ask() passes on without a warning.
    EXPECT_EQ(log.Count(LogLevel::Warning, "service down"), 1u);
}

TEST(Permissions, ARequestWaitsForItsOutcome) {
    std::vector<std::string> calls;
    // Builds a new set of callbacks for each request; they all append to the same list, so its
    // order shows the order of resolution.
    auto callbacks = [&] {
        return Permissions::RequestCallbacks{
            [&](const std::string& p) { calls.push_back("granted " + p); },
            [&](const std::string& p) { calls.push_back("denied " + p); },
            [&](const std::string& p) { calls.push_back("dismissed " + p); },
        };
    };
    EXPECT_FALSE(Permissions::ResolvePendingRequest(PermissionRequestOutcome::Granted)) << "nothing pending";

    // Three requests for the same permission stay three queue entries; duplicates are not merged,
    // so each gets its own outcome below.
    Permissions::RequestUserPermission(Permissions::Camera, callbacks());
    Permissions::RequestUserPermission(Permissions::Camera, callbacks());
    Permissions::RequestUserPermission(Permissions::Camera, callbacks());
    EXPECT_TRUE(calls.empty()) << "the answer never comes inside the request";
    EXPECT_EQ(Permissions::pendingRequestPermission(), Permissions::Camera);

    EXPECT_TRUE(Permissions::ResolvePendingRequest(PermissionRequestOutcome::Denied));
    // Also shows that the Granted outcome given earlier to an empty queue stored nothing.
    EXPECT_EQ(Permissions::HasUserAuthorizedPermission(Permissions::Camera), false);
    EXPECT_TRUE(Permissions::ResolvePendingRequest(PermissionRequestOutcome::Dismissed));
    EXPECT_TRUE(Permissions::ResolvePendingRequest(PermissionRequestOutcome::Granted));
    EXPECT_EQ(Permissions::HasUserAuthorizedPermission(Permissions::Camera), true) << "granting sticks";
    EXPECT_FALSE(Permissions::HasPendingRequest());
    EXPECT_THAT(calls, ElementsAre("denied android.permission.CAMERA", "dismissed android.permission.CAMERA",
                                   "granted android.permission.CAMERA"));
}

TEST(Permissions, SettingsPageRequestsAreRecordedWithThePackage) {
    EXPECT_EQ(Permissions::applicationSettingsOpenCount(), 0);
    EXPECT_FALSE(Permissions::lastApplicationSettingsRequest());
    // Set before the page is opened, because the package is put into the recorded data at that
    // moment.
    Application::SetIdentifier("org.example.lab");
    Permissions::OpenApplicationSettings();
    Permissions::OpenApplicationSettings();
    // Each opening is counted, while only the last request is kept.
    EXPECT_EQ(Permissions::applicationSettingsOpenCount(), 2);
    auto request = Permissions::lastApplicationSettingsRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->action, "android.settings.APPLICATION_DETAILS_SETTINGS");
    EXPECT_EQ(request->data, "package:org.example.lab");
}

}  // namespace
}  // namespace engine
