// The connection-error dialog a client opens itself when it finds the device offline before it
// sends anything (the pipeline opens its own for requests it refuses to send).
#pragma once

#include <functional>

namespace lab {

// Opens Popup_NoInternet with its slide, closable, with `retryAction` behind its retry button.
// Throws when no popup manager is registered or the dialog cannot be built.
void OpenConnectionDialog(std::function<void()> retryAction);

}  // namespace lab
