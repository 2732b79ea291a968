// For the tests of the clients that open the connection dialog: the client fixture (shared
// harness, infrastructure layer, signed in as one stand-in user) with the popup manager present and
// the open dialogs readable.
#pragma once

#include <vector>

#include "infrastructure/popups/popup_manager.h"
#include "services/testing/client_test.h"

namespace lab::testing {

class SignedInClientTest : public ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        ASSERT_NE(ServiceLocator::FindService<IPopupManager>(), nullptr);
    }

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
};

}  // namespace lab::testing
