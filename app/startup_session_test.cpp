// Both variants started as the executables start them, driven by the terminal driver's commands on
// the in-process stand-in: a fresh install ends at the sign-in placeholder, and a signed-in consumer
// runs through the preload to the menu placeholder.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/app_variant.h"
#include "app/placeholder_scenes.h"
#include "app/terminal_driver.h"
#include "app_shell/startup/signed_in_student.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/serial/scene_document.h"
#include "infrastructure/data_fields.h"
#include "testing/lab_test.h"

namespace lab {
namespace {

class StartUpSessionTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        engine::SceneDocument::InstallSceneResolver();
    }

    // Starts the variant's first scene and runs the script to its end; the driver's exit code.
    int Run(AppVariant variant, const std::string& script) {
        RegisterPlaceholderScenes(variant);
        engine::SceneManager::LoadScene(std::string(FirstSceneName(variant)));
        TerminalSettings settings;
        settings.scripted = true;
        // Frames here run on a fake clock; the stand-in answers in wall time.
        settings.expectTimeout = 60.0;
        TerminalDriver driver(out, err, settings);
        if (!driver.LoadScript(script)) return -1;
        for (int i = 0; i < 20000 && driver.Tick(); ++i) engine::Runtime::Get().Step();
        return driver.exitCode();
    }

    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(StartUpSessionTest, AFreshSchoolInstallEndsAtTheSignInPlaceholder) {
    EXPECT_EQ(Run(AppVariant::School, "expect School edition: placeholder sign-in scene\n"), 0) << out.str();
    EXPECT_EQ(server().RequestsTo("/auth/refresh").size(), 0u);
    EXPECT_EQ(server().RequestsTo("/corva-configs").size(), 0u)
        << "a student who must sign in is not checked";
}

TEST_F(StartUpSessionTest, AFreshConsumerInstallIsCheckedForAnUpdateAndNotRenewed) {
    EXPECT_EQ(Run(AppVariant::Consumer, "expect Consumer edition: placeholder sign-in scene\n"), 0)
        << out.str();
    EXPECT_EQ(server().RequestsTo("/corva-configs").size(), 1u);
    EXPECT_EQ(server().RequestsTo("/auth/refresh").size(), 0u);
}

// A consumer who signed in earlier runs through the preload to the menu placeholder, renewed.
TEST_F(StartUpSessionTest, ASignedInConsumerReachesTheMenuPlaceholderRenewed) {
    testing::SignedInStudent student;
    student.school = false;
    student.userId = student.Subject();
    student.Put(server());
    EXPECT_EQ(Run(AppVariant::Consumer, "expect Consumer edition: placeholder menu scene\n"), 0) << out.str();
    EXPECT_NE(testing::StoredValue<AccessToken>().value_or(""), student.accessToken);
    EXPECT_EQ(testing::StoredValue<IsUserRegisterCompleted>(), 1);
}

}  // namespace
}  // namespace lab
