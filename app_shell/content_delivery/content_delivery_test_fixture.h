// Shared by the content-delivery tests: the sample experiment published on the stand-in, and the
// popup harness with the content hooks set as the app sets them and the infrastructure installed.
#pragma once

#include <string>
#include <vector>

#include "app_shell/content_delivery/addressable_boot_strap.h"
#include "infrastructure/popups/popup_test_fixture.h"
#include "standin/content_pack.h"
#include "standin/content_shelf.h"

namespace lab::testing {

inline constexpr const char* kSampleKey = "SampleLab";
inline constexpr const char* kSampleBundle = "samplelab.bundle";

inline void PublishSampleExperiment(standin::StandInServer& server,
                                    const standin::PublishOptions& options = {}) {
    standin::ContentShelf shelf(server.Store());
    standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content" / kSampleKey, kSampleBundle,
                                  options);
}

class ContentDeliveryTest : public PopupTest {
  protected:
    void SetUp() override {
        PopupTest::SetUp();
        AddressableBootStrap::Init();
        SetupLayer();
    }

    // The tracked popups of type T that still exist (closing ones included).
    template <class T>
    std::vector<T*> Living() const {
        std::vector<T*> found;
        for (const auto& ref : Manager()._popups)
            if (auto* popup = dynamic_cast<T*>(ref.Get())) found.push_back(popup);
        return found;
    }
};

}  // namespace lab::testing
