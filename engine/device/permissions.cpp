/*
 * Answers permission and notification queries through stored functions and keeps permission
 * requests in a queue until they are resolved. The setters store a query; the getters run a copy
 * of it through Ask(), which tells a missing query from a failed one. Requests leave the queue
 * oldest first, and a grant is stored as a query before its callback runs. All of this lives in
 * one state object that a process state reset returns to its defaults.
 */
#include "engine/device/permissions.h"

#include <deque>
#include <exception>
#include <map>

#include "engine/core/contain.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/device/application.h"

namespace engine {
namespace {

struct PendingRequest {
    std::string permission;
    Permissions::RequestCallbacks callbacks;
};

struct PermissionState {
    std::map<std::string, Permissions::Query, std::less<>> queries;
    Permissions::Query notifications;
    std::deque<PendingRequest> pending;
    int settingsOpens = 0;
    std::optional<ApplicationSettingsRequest> lastSettings;
};

PermissionState& State() {
    // The initializer runs once, so the reset is registered once. The reset assigns a fresh value
    // in place, which keeps this pointer valid.
    static PermissionState* state = [] {
        static PermissionState s;
        AddProcessStateReset("engine.device.permissions", [] { s = PermissionState{}; });
        return &s;
    }();
    return *state;
}

std::optional<bool> Ask(const Permissions::Query& query, std::string_view what) {
    // No provider means not granted, a definite answer; the empty optional is kept for a query
    // that failed.
    if (!query) return false;
    try {
        return query();
    } catch (const std::exception& e) {
        Log::Warning("Permissions: the " + std::string(what) + " query failed: " + e.what());
    } catch (...) {
        Log::Warning("Permissions: the " + std::string(what) + " query failed");
    }
    return std::nullopt;
}

Permissions::Query Constant(bool value) {
    return [value] { return std::optional<bool>(value); };
}

}  // namespace

std::optional<bool> Permissions::HasUserAuthorizedPermission(std::string_view permission) {
    const auto& queries = State().queries;
    auto found = queries.find(permission);
    // Copied: a query may replace itself.
    auto query = found != queries.end() ? found->second : Query{};
    return Ask(query, "permission");
}

std::optional<bool> Permissions::AreNotificationsEnabled() {
    // Copied so that a query which calls SetNotificationsQuery() does not destroy the function
    // that is running.
    auto query = State().notifications;
    return Ask(query, "notifications");
}

void Permissions::SetPermissionQuery(std::string_view permission, Query query) {
    State().queries.insert_or_assign(std::string(permission), std::move(query));
}

void Permissions::SetGranted(std::string_view permission, bool granted) {
    SetPermissionQuery(permission, Constant(granted));
}

void Permissions::SetNotificationsQuery(Query query) {
    State().notifications = std::move(query);
}
void Permissions::SetNotificationsEnabled(bool enabled) {
    SetNotificationsQuery(Constant(enabled));
}

void Permissions::RequestUserPermission(std::string_view permission, RequestCallbacks callbacks) {
    State().pending.push_back(PendingRequest{std::string(permission), std::move(callbacks)});
}

bool Permissions::HasPendingRequest() {
    return !State().pending.empty();
}

std::string Permissions::pendingRequestPermission() {
    const auto& pending = State().pending;
    return pending.empty() ? std::string() : pending.front().permission;
}

bool Permissions::ResolvePendingRequest(PermissionRequestOutcome outcome) {
    auto& pending = State().pending;
    if (pending.empty()) return false;
    // Taken off the queue before the callback runs, so the callback may add a request or resolve
    // the next one without touching this one.
    PendingRequest request = std::move(pending.front());
    pending.pop_front();
    std::function<void(const std::string&)>* callback = nullptr;
    switch (outcome) {
        case PermissionRequestOutcome::Granted:
            // Stored first, so a callback that asks for the permission already reads true. Denied
            // and Dismissed leave the stored query alone: an earlier grant survives them.
            SetGranted(request.permission, true);
            callback = &request.callbacks.granted;
            break;
        case PermissionRequestOutcome::Denied:
            callback = &request.callbacks.denied;
            break;
        case PermissionRequestOutcome::Dismissed:
            callback = &request.callbacks.dismissed;
            break;
    }
    // Calling an empty std::function would throw, so an unset callback is skipped; the request
    // still counts as resolved.
    if (*callback) Contain("Permissions request callback", [&] { (*callback)(request.permission); });
    return true;
}

void Permissions::OpenApplicationSettings() {
    auto& state = State();
    ++state.settingsOpens;
    state.lastSettings =
        ApplicationSettingsRequest{std::string(SettingsAction), "package:" + Application::identifier()};
}

int Permissions::applicationSettingsOpenCount() {
    return State().settingsOpens;
}
std::optional<ApplicationSettingsRequest> Permissions::lastApplicationSettingsRequest() {
    return State().lastSettings;
}

}  // namespace engine
