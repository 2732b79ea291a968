// The device release popup of both variants against the stand-in: the number step's and the code
// step's status tables, the code request awaited before the code page, the boxes kept until a
// wrong code, and the number the code step sends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app_shell/sign_in/popup_remove_uuid.h"
#include "engine/core/object.h"
#include "engine/device/system_info.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_no_internet.h"
#include "services/layer/layer_one_services_installer.h"
#include "services/layer/layer_one_services_installer_b2c.h"
#include "standin/account_routes.h"
#include "testing/lab_test.h"

namespace lab {
namespace {

using engine::UiDriver;
using standin::ScriptedReply;

// The number step and the code step both post here, so counts on this path mix the two. A reply
// scripted for the code step has to be set after the number step has passed.
constexpr const char* kChangeDevice = "/users/change-device";
constexpr const char* kRequestCode = "/users/request-otp";
constexpr const char* kMessage = "این حساب به دستگاه دیگری متصل است";

enum class Variant { School, Consumer };

// The test framework appends this to each test's name, so a failure reads School or Consumer
// instead of an index. Such names may hold only letters, digits and underscores.
std::string VariantName(const ::testing::TestParamInfo<Variant>& info) {
    return info.param == Variant::School ? "School" : "Consumer";
}

class ReleasePopupTest : public testing::LabTest, public ::testing::WithParamInterface<Variant> {
  protected:
    // The order matters: Open looks the popup manager up in the service locator, so the layers are
    // installed before it. The phone follows the variant too, since each variant has its own
    // seeded account bound to another device.
    void SetUp() override {
        LabTest::SetUp();
        SetupLayer();
        if (GetParam() == Variant::School)
            LayerOneServicesInstaller().SetupLayer();
        else
            LayerOneServicesInstallerB2C().SetupLayer();
        phone = std::string(GetParam() == Variant::School ? standin::BoundSchoolPhone
                                                          : standin::BoundConsumerPhone);
        Open();
    }

    // A new popup as an opener opens it, once it has slid in and started.
    void Open() {
        // The table tests open a popup for each row. Clearing first keeps a dialog or popup of the
        // row before from being found by ConnectionDialog or Closed, which search by type.
        ServiceLocator::FindService<IPopupManager>()->RemoveAllPopups();
        Advance(0.6);
        popup = ServiceLocator::FindService<IPopupManager>()->OpenPopup<Popup_RemoveUUID>(true);
        // Setup follows the opening with no time advanced in between, as an opener would do it.
        // The callback only counts, and Open does not reset the count.
        popup->Setup(kMessage, [this] { ++nextSteps; });
        Advance(0.6);
    }

    // A failed assertion returns from this helper only: the failure is recorded as fatal, but the
    // calling test runs on.
    static void Ok(const engine::UiActionResult& result) { ASSERT_TRUE(result) << result.reason; }

    // Both conditions are needed, so a moment with the two pages showing together does not count
    // as having arrived.
    bool OnCodePage() const {
        return popup->enterOtbPage->activeSelf() && !popup->enterNumberPage->activeSelf();
    }
    // The digits are joined without separators: five filled boxes read "12345" and empty ones add
    // nothing, so the result does not tell which box a digit stands in.
    std::string Boxes() const {
        std::string shown;
        for (const auto& box : popup->digitFields) shown += box->text();
        return shown;
    }
    // The label holds its format message even while hidden, so its text counts as an error only
    // when the object is active.
    std::string NumberError() const {
        engine::Text* label = popup->numberValidtionError.Get();
        return label->gameObject().activeSelf() ? label->text() : "";
    }
    std::string CodeError() const { return popup->errorObject->activeSelf() ? popup->errorText->text() : ""; }
    static Popup_NoInternet* ConnectionDialog() { return engine::FindObjectOfType<Popup_NoInternet>(); }
    // Asks the engine by type, because the raw pointer in popup cannot tell whether its object
    // still exists.
    bool Closed() const { return engine::FindObjectOfType<Popup_RemoveUUID>() == nullptr; }

    // Runs until the stand-in has seen `count` requests to `path` and the popup had time to act.
    void AwaitRequests(const std::string& path, std::size_t count) {
        // The count is a total since the server started, not since the last call, so callers pass
        // their earlier count plus what they expect. The extra 0.3 s is there because a request's
        // arrival comes before the client has read the reply.
        ASSERT_TRUE(RunUntil([&] { return server().RequestsTo(path).size() >= count; })) << path;
        Advance(0.3);
    }

    void SendNumber(const std::string& typed) {
        Ok(UiDriver::Type("ReleaseNumber", typed));
        Ok(UiDriver::Click("SendRelease"));
    }

    // The number step accepted: the code page is shown and a code was issued.
    void ToCodePage() {
        SendNumber(phone);
        ASSERT_TRUE(RunUntil([&] { return OnCodePage(); }));
    }

    std::string IssuedCode() { return standin::IssuedCode(server().Store(), phone).value_or(""); }

    // Typing adds to what the boxes hold, so they should be empty when this is called.
    void SubmitCode(const std::string& code) {
        Ok(UiDriver::Type("ReleaseCode", code));
        Ok(UiDriver::Click("SubmitRelease"));
    }

    std::string phone;
    // Not owned, and not to be used once the popup has closed.
    Popup_RemoveUUID* popup = nullptr;
    int nextSteps = 0;
};

TEST_P(ReleasePopupTest, ShowsTheOpenersMessageOverTheNumberPage) {
    EXPECT_EQ(popup->messageText->text(), kMessage);
    EXPECT_TRUE(popup->enterNumberPage->activeSelf());
    EXPECT_FALSE(popup->enterOtbPage->activeSelf());
}

TEST_P(ReleasePopupTest, TheNumberStepByStatus) {
    // Each row has one outcome: the code page, the dialog or the error text. A 200 does not pass
    // here, although it does in the code step.
    const struct {
        int status;
        bool codePage;
        bool dialog;
        const char* numberError;
    } cases[] = {
        {201, true, false, ""},
        {204, true, false, ""},
        {200, false, true, ""},
        {500, false, true, ""},
        {404, false, false, "شماره تلفن در  اشتباه است "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        Open();
        server().Script("POST", kChangeDevice, ScriptedReply::Json(c.status, {{"message", "x"}}).Times(1));
        // Requests add up over the rows. The 201 and 204 rows leave two, so the 200 row starts at
        // 2, expects 3 after its tap and 4 after its retry.
        const std::size_t releases = server().RequestsTo(kChangeDevice).size();
        const std::size_t codes = server().RequestsTo(kRequestCode).size();
        SendNumber(phone);
        // Waits for whichever outcome comes first, so a wrong one fails at the expectation that
        // names it and not as a timeout.
        ASSERT_TRUE(RunUntil([&] { return OnCodePage() || ConnectionDialog() || !NumberError().empty(); }));
        Advance(0.6);  // a dialog has slid in
        EXPECT_EQ(server().RequestsTo(kChangeDevice).size(), releases + 1);
        EXPECT_EQ(OnCodePage(), c.codePage);
        EXPECT_EQ(server().RequestsTo(kRequestCode).size(), codes + (c.codePage ? 1 : 0));
        EXPECT_EQ(NumberError(), c.numberError);
        ASSERT_EQ(ConnectionDialog() != nullptr, c.dialog);
        if (c.dialog) {
            EXPECT_TRUE(ConnectionDialog()->closeButton->gameObject().activeSelf())
                << "the dialog may be closed";
            Ok(UiDriver::Click("RetryButton"));
            AwaitRequests(kChangeDevice, releases + 2);
            ASSERT_TRUE(RunUntil([&] { return OnCodePage(); }))
                << "the retry repeats the step, which passes now";
        }
        EXPECT_EQ(nextSteps, 0);
    }
}

TEST_P(ReleasePopupTest, AMalformedNumberSendsNothingAndAReplysTextGivesWayToTheFormatMessage) {
    // Read while the label is still hidden, before a reply's text replaces the format message in
    // it.
    const std::string format = popup->numberValidtionError->text();
    server().Script("POST", kChangeDevice, ScriptedReply::Json(404, {{"message", "x"}}).Times(1));
    SendNumber(phone);
    AwaitRequests(kChangeDevice, 1);
    // The request has arrived; its reply is shown once the client has read it.
    ASSERT_TRUE(RunUntil([&] { return !NumberError().empty(); }));
    EXPECT_EQ(NumberError(), "شماره تلفن در  اشتباه است ");
    // Removing the last digit leaves the number one short, so the format check stops it and the
    // request count stays at 1.
    Ok(UiDriver::Backspace("ReleaseNumber"));
    Ok(UiDriver::Click("SendRelease"));
    Advance(0.3);
    EXPECT_EQ(NumberError(), format);
    EXPECT_EQ(server().RequestsTo(kChangeDevice).size(), 1u);
}

TEST_P(ReleasePopupTest, TheCodePageShowsOnlyOnceTheCodeWasIssued) {
    // The reply is held for 400 ms, longer than the 0.3 s that AwaitRequests allows after the
    // arrival, so the next check falls while the code request is still open.
    server().Script("POST", kRequestCode, ScriptedReply::Delay(std::chrono::milliseconds(400)).Times(1));
    // The first two digits are Persian and the rest are not. The body compared below holds the
    // plain number, so the digits are converted before sending.
    SendNumber("۰۹" + phone.substr(2));
    AwaitRequests(kRequestCode, 1);
    EXPECT_FALSE(OnCodePage()) << "the code request is awaited";
    ASSERT_TRUE(RunUntil([&] { return OnCodePage(); }));
    EXPECT_EQ(popup->timerText->text(), "44") << "the cooldown started";
    EXPECT_FALSE(popup->resendButton->interactable());
    EXPECT_EQ(CodeError(), "");
    const auto sent = server().RequestsTo(kChangeDevice).back().Json();
    // Comparing the whole body also fails on an additional field, such as a code sent with the
    // number step.
    EXPECT_EQ(sent.dump(), (nlohmann::json{{"phoneNumber", phone},
                                           {"deviceUuid", engine::SystemInfo::deviceUniqueIdentifier()}})
                               .dump());
}

TEST_P(ReleasePopupTest, TheCodeStepByStatus) {
    // Only 401 empties the boxes. 409 stands for a status without a rule of its own and ends like
    // 500. The rows that close the popup leave the loop before their last columns are compared.
    const struct {
        int status;
        bool closed;
        const char* codeError;
        bool boxesKept;
        bool dialog;
    } cases[] = {
        {200, true, "", true, false},
        {201, true, "", true, false},
        {401, false, " رمز یکبار مصرف اشتباه می باشد", false, false},
        {500, false, "", true, true},
        {409, false, "", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        Open();
        nextSteps = 0;
        ToCodePage();
        // Scripted only after ToCodePage, whose number step posts to the same path and would use
        // up the single reply.
        server().Script("POST", kChangeDevice, ScriptedReply::Json(c.status, {{"message", "x"}}).Times(1));
        const std::size_t sent = server().RequestsTo(kChangeDevice).size();
        SubmitCode("12345");
        EXPECT_EQ(Boxes(), "12345") << "the boxes stay filled while the request runs";
        ASSERT_TRUE(RunUntil([&] { return nextSteps > 0 || ConnectionDialog() || !CodeError().empty(); }));
        if (c.closed) {
            ASSERT_TRUE(RunUntil([&] { return Closed(); }));
        }
        Advance(0.6);  // a dialog has slid in
        EXPECT_EQ(server().RequestsTo(kChangeDevice).size(), sent + 1);
        EXPECT_EQ(nextSteps, c.closed ? 1 : 0);
        // The popup is gone in these rows, and the checks below read through its pointer.
        if (c.closed) continue;
        EXPECT_EQ(CodeError(), c.codeError);
        EXPECT_EQ(Boxes(), c.boxesKept ? "12345" : "");
        // The button follows the boxes: enabled with five digits kept, disabled once they are
        // emptied.
        EXPECT_EQ(popup->submitButton->interactable(), c.boxesKept);
        ASSERT_EQ(ConnectionDialog() != nullptr, c.dialog);
        if (c.dialog) {
            Ok(UiDriver::Click("RetryButton"));
            AwaitRequests(kChangeDevice, sent + 2);
            EXPECT_EQ(server().RequestsTo(kChangeDevice).back().Json().value("otp", ""), "12345")
                << "the retry sends the code again";
        }
    }
}

TEST_P(ReleasePopupTest, AReleaseMovesTheAccountAndHandsBack) {
    ToCodePage();
    // The field changed after the release was asked for: the code confirms the number that was.
    popup->inputField->inputField->SetText("09129999999");
    SubmitCode("00000");
    ASSERT_TRUE(RunUntil([&] { return !CodeError().empty(); }));
    EXPECT_EQ(CodeError(), " رمز یکبار مصرف اشتباه می باشد");
    EXPECT_EQ(Boxes(), "");
    // The code is read from the store after the wrong attempt, which shows that one failed try
    // does not use up the issued code.
    SubmitCode(IssuedCode());
    ASSERT_TRUE(RunUntil([&] { return Closed(); }));
    EXPECT_EQ(nextSteps, 1);
    const auto confirmed = server().RequestsTo(kChangeDevice).back().Json();
    EXPECT_EQ(confirmed.value("phoneNumber", ""), phone);
    EXPECT_EQ(standin::FindAccount(server().Store(), phone)->value("deviceUuid", ""),
              engine::SystemInfo::deviceUniqueIdentifier());
}

TEST_P(ReleasePopupTest, ResendAsksANewCodeForTheReleasedNumberAfterTheCooldown) {
    ToCodePage();
    Ok(UiDriver::Type("ReleaseCode", "123"));
    EXPECT_FALSE(UiDriver::Click("ResendRelease")) << "not during the cooldown";
    // Just past the 45 s cooldown, which shows 44 as soon as it starts and 00 at its end.
    Advance(45.1);
    EXPECT_EQ(popup->timerText->text(), "00");
    Ok(UiDriver::Click("ResendRelease"));
    // The first of the two came from the number step, the second from this tap.
    AwaitRequests(kRequestCode, 2);
    EXPECT_EQ(server().RequestsTo(kRequestCode).back().Json().value("phoneNumber", ""), phone);
    EXPECT_EQ(popup->timerText->text(), "44");
    EXPECT_EQ(Boxes(), "123");
}

TEST_P(ReleasePopupTest, TheBackKeyClosesWithoutTheNextStep) {
    ToCodePage();
    Ok(UiDriver::PressBack());
    ASSERT_TRUE(RunUntil([&] { return Closed(); }));
    EXPECT_EQ(nextSteps, 0);
}

// Runs the eight tests above once for each variant, sixteen in all.
INSTANTIATE_TEST_SUITE_P(BothVariants, ReleasePopupTest,
                         ::testing::Values(Variant::School, Variant::Consumer), VariantName);

}  // namespace
}  // namespace lab
