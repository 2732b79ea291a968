// Dialog texts several screens share. Spaces and zero-width non-joiners are part of the texts.
#pragma once

#include <string_view>

namespace lab {

struct PopupStaticText {
    // Mission-finished panel; {0} is the name of the view mode.
    static constexpr std::string_view missionFinish = "مأموریت در حالت  {0}  انجام شد.";
    // Confirmation before a lab report is sent.
    static constexpr std::string_view title_AreYouSure = "تایید ارسال";
    static constexpr std::string_view message_AreYouSure = " مطمنی می خوای گزارش رو ارسال کنی ؟!";
    // Notice for a section that is not available yet.
    static constexpr std::string_view Title_CommingSoon = "به زودی";
    static constexpr std::string_view Message_CommingSoon =
        "این بخش به\u200cزودی در دسترس قرار می\u200cگیرد و می\u200cتوانید استفاده کنید.";
    // Offer to review a test already taken.
    static constexpr std::string_view Title_QuestCompleted = "مرور سوالات";
    static constexpr std::string_view Message_QuestCompleted =
        "آزمون را قبلا انجام داده اید ، آیا مایل به مرور آن هستید ؟ ";
    // Offer to review a lab report already sent.
    static constexpr std::string_view Title_ReportSend = "مرور گزارش";
    static constexpr std::string_view Message_ReportSend =
        "گزارش کار را قبلا ارسال کرده اید ، آیا مایل به مرور آن هستید؟";
};

}  // namespace lab
