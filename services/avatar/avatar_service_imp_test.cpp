#include "services/avatar/avatar_service_imp.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "services/avatar/avatar_service_installer.h"
#include "services/client_support/signed_in_client_test.h"
#include "standin/avatar_routes.h"

namespace lab {
namespace {

using standin::ScriptedReply;

class AvatarServiceTest : public testing::SignedInClientTest {
  protected:
    void SetUp() override {
        SignedInClientTest::SetUp();
        // Runs after the base set-up, because the installer looks the pipeline and the data store
        // up in the locator.
        AvatarServiceInstaller().InstallerService();
        service = ServiceLocator::FindService<AvatarService>();
        ASSERT_TRUE(service);
    }

    std::size_t Fetches() { return Sent("/avatar"); }

    std::shared_ptr<AvatarService> service;
};

TEST_F(AvatarServiceTest, TheListIsFetchedOncePerProcessWhateverTheGender) {
    auto male = Await(service->GetAllAvatars("male"));

    EXPECT_EQ(server().LastRequest()->target, "/avatar?gender=male");
    ASSERT_EQ(male->size(), 3u);
    EXPECT_EQ((*male)[0].id, "avatar-m1");
    EXPECT_EQ((*male)[0].url, server().BaseUrl() + "/pictures/avatar.png?id=avatar-m1");

    // Compares the pointers, not the contents: the same list object has to come back.
    EXPECT_EQ(Await(service->GetAllAvatars("male")), male) << "the service's own list";
    EXPECT_EQ(Await(service->GetAllAvatars("female")), male) << "kept whatever the gender";
    auto current = Await(service->GetCurrentAvatar("female", "avatar-m2"));
    ASSERT_TRUE(current);
    EXPECT_EQ(current->url, server().BaseUrl() + "/pictures/avatar.png?id=avatar-m2");
    // Four calls so far, two genders among them, and a single request.
    EXPECT_EQ(Fetches(), 1u);

    // The kept list is the male one, so a female avatar's id is not in it; an empty id matches no
    // entry either.
    EXPECT_EQ(Await(service->GetCurrentAvatar("male", "avatar-f1")), std::nullopt);
    EXPECT_EQ(Await(service->GetCurrentAvatar("male", "")), std::nullopt);
}

TEST_F(AvatarServiceTest, CallsTogetherKeepOneListAndTheStoreClearingDropsIt) {
    // Both calls are made before either is waited for. If each appended its own answer, the list
    // would hold 6 entries instead of 3.
    auto a = service->GetAllAvatars("female");
    auto b = service->GetCurrentAvatar("female", "avatar-f3");
    ASSERT_TRUE(RunUntilDone(a) && RunUntilDone(b));
    EXPECT_EQ(a.Result()->size(), 3u) << "no avatar twice";
    ASSERT_TRUE(b.Result());
    EXPECT_EQ(b.Result()->id, "avatar-f3");

    // Stands for a logout. Without the clearing, the kept female list would answer the next call.
    dataManager->RemoveAll();
    auto male = Await(service->GetAllAvatars("male"));
    EXPECT_EQ(server().LastRequest()->target, "/avatar?gender=male") << "the next user's gender is asked";
    EXPECT_EQ((*male)[0].id, "avatar-m1");
}

TEST_F(AvatarServiceTest, AnEmptyAnswerIsAskedAgainAndAnUnreadableOneFails) {
    // This gender has no avatars here, so the list stays empty and the lookup after it has to
    // fetch again.
    EXPECT_TRUE(Await(service->GetAllAvatars("other"))->empty());
    EXPECT_EQ(Await(service->GetCurrentAvatar("other", "avatar-m1")), std::nullopt);
    EXPECT_EQ(Fetches(), 2u) << "nothing was kept, so the second call asked again";

    // The two ways a fetch fails: a body that cannot be read as a list, and no reply at all.
    const std::pair<const char*, ScriptedReply> failures[] = {
        {"an object", ScriptedReply::Json(500, {{"message", "down"}})},
        {"no answer", ScriptedReply::Close()},
    };
    for (const auto& [what, reply] : failures) {
        SCOPED_TRACE(what);
        server().Script("GET", "/avatar", reply);
        EXPECT_TRUE(Fails(service->GetAllAvatars("male")));
        server().ClearScripts();
    }
    // The failures left nothing behind, so the next call fetches the normal list.
    EXPECT_EQ(Await(service->GetAllAvatars("male"))->size(), 3u);
}

TEST_F(AvatarServiceTest, TheGenderIsOneQueryValue) {
    Await(service->GetAllAvatars("male&admin=1"));
    // "&" becomes %26 and "=" becomes %3D; left as they are, they would start a second parameter
    // named admin.
    EXPECT_EQ(server().LastRequest()->target, "/avatar?gender=male%26admin%3D1");
}

TEST_F(AvatarServiceTest, SavingAChoiceCompletesWhateverTheAnswer) {
    // The address is left empty because only the id is sent.
    EXPECT_FALSE(Fails(service->SetCurrentAvatar({"avatar-f2", ""})));
    EXPECT_EQ(server().LastRequest()->method, "POST");
    EXPECT_EQ(server().LastRequest()->Json(), (nlohmann::json{{"avatarId", "avatar-f2"}}));
    EXPECT_EQ(server().Store().Get(standin::ChosenAvatarsTable, kUserId), "avatar-f2");

    // Capturing starts after the successful save, so the 2 warnings counted below belong to the
    // refused id and the closed connection.
    engine::LogCapture lines;
    EXPECT_FALSE(Fails(service->SetCurrentAvatar({"avatar-unknown", ""})));
    server().Script("POST", "/avatar", ScriptedReply::Close());
    EXPECT_FALSE(Fails(service->SetCurrentAvatar({"avatar-f1", ""})));
    server().ClearScripts();
    EXPECT_EQ(lines.Count(engine::LogLevel::Warning, "not saved"), 2u);
    EXPECT_EQ(lines.Count(engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace lab
