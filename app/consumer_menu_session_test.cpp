// The consumer edition's menu driven by the terminal front end on the in-process stand-in, as a
// signed-in consumer uses it: a study-closet item redeemed, the status bar's coins refreshed and the
// item downloaded and opened; the leader board shown and switched to the student's city; the
// profile's avatar changed, and a log-out that lands on the sign-in, from which the student signs in
// again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/scripted_session_fixture.h"
#include "app_shell/startup/signed_in_student.h"
#include "engine/net/url_encoding.h"
#include "infrastructure/data_fields.h"
#include "standin/account_routes.h"
#include "standin/avatar_routes.h"
#include "standin/coin_wallet.h"

namespace lab {
namespace {

class ConsumerMenuSessionTest : public testing::ScriptedSessionTest {
  protected:
    // The seeded consumer signed in on this device earlier: the start runs to the worlds panel,
    // which the script closes.
    void SignIn() {
        testing::SignedInStudent student;
        student.school = false;
        student.userId = student.Subject();
        student.Put(server());
    }
    static constexpr const char* kToTheMenu = "expect دنیای حرکت\nwait 2\ntap ×\n";
};

// The closet opens on its experiments, the one owned first and then by cost; the 50-coin item is
// bought through the confirmation, the bar's coins follow the server's, and the item is downloaded
// and opened. The leader board shows the student 9th overall, under six rows, in the near-me strip;
// the city's board shows the whole list.
TEST_F(ConsumerMenuSessionTest, AClosetItemIsRedeemedAndTheLeaderBoardSwitchesToTheCity) {
    SignIn();
    PublishSample(256 * 1024);
    const std::string script = std::string(kToTheMenu) + R"(expect سکه 250
tap گنجه
expect آزمایش آونگ ساده
tap آزمایش آونگ ساده
expect خرید
tap خرید
expect سکه 200
expect مگابایت
tap دانلود
expect شروع آزمایش
tap بازگشت
tap برترین ها
expect 6 مریم کریمی
expect 9 سارا احمدی
expect نمایش همه
select TypeFilter 1
expect 4 امین قاسمی
expect 3 سارا احمدی
)";
    ASSERT_EQ(Run(AppVariant::Consumer, script, {}, 200000), 0) << out.str();
    LetDownloadsLand();

    const auto redeems = server().RequestsTo("/achievement/redeem");
    ASSERT_EQ(redeems.size(), 1u);
    EXPECT_EQ(redeems[0].Json()["achievementId"], "closet-pendulum");
    EXPECT_EQ(standin::CoinBalance(server().Store(), "u-consumer-1"), standin::StartingCoins - 50);

    const auto boards = server().RequestsTo("/users/leaderboard");
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0].target, "/users/leaderboard?");
    EXPECT_EQ(boards[1].target, "/users/leaderboard?&city=" + engine::PercentEncodeQueryValue("اصفهان"));
}

// The profile's avatar is changed to another picture, which the stand-in keeps; the log-out lands on
// the sign-in with nothing of the student left on the device, and the student signs in again.
TEST_F(ConsumerMenuSessionTest, TheAvatarIsChangedAndALogOutLandsOnTheSignIn) {
    SignIn();
    const std::string phone(standin::SeededConsumerPhone);
    const std::string script = std::string(kToTheMenu) + R"(tap ProfileButton
expect تغییر آواتار
tap تغییر آواتار
expect انتخاب آواتار
tap AvatarCell2
tap ذخیره
expect خروج از حساب
tap خروج از حساب
expect بله
tap بله
expect ورود یا ثبت نام
)" + "type PhoneNumber " + phone +
                               "\ntap SendOtp\nexpect کد پیامک شده را وارد کنید\nsms " + kFixedCode +
                               "\ntype Code " + kFixedCode + "\ntap SubmitCode\nexpect دنیای حرکت\nwait 2\n";
    ASSERT_EQ(Run(AppVariant::Consumer, script, {}, 200000), 0) << out.str();
    LetDownloadsLand();

    const auto avatarRequests = server().RequestsTo("/avatar");
    EXPECT_EQ(std::count_if(avatarRequests.begin(), avatarRequests.end(),
                            [](const standin::RecordedRequest& request) { return request.method == "POST"; }),
              1);
    EXPECT_EQ(server().Store().Get(standin::ChosenAvatarsTable, "u-consumer-1"), "avatar-f2");
    EXPECT_EQ(server().RequestsTo("/users/logout").size(), 1u);
    EXPECT_EQ(testing::StoredValue<UserId>().value_or(""), "u-consumer-1") << "signed in again";
    EXPECT_NE(testing::StoredValue<AccessToken>().value_or("AT-stored"), "AT-stored");
    ExpectNoSecretLogged();
}

}  // namespace
}  // namespace lab
