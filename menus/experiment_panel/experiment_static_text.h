// Texts of the experiment detail panel and its level list, filled with engine::Format.
#pragma once

#include <string_view>

namespace lab {

struct ExperimentInfoButtonStaticText {
    static constexpr std::string_view missonInfoText = "{0}دقیقه زمان";
    static constexpr std::string_view testInfoText = "{0} سطح";
    static constexpr std::string_view reportInfoText = "{0} روز مانده تا موعد";
    static constexpr std::string_view testHeader = "آزمون شماره ی {0}";
    static constexpr std::string_view testInfo = "{0} سوال {1} دقیقه";
};

struct ExperimentPopupStaticText {
    static constexpr std::string_view Title_NoTest = "نبود آزمون";
    static constexpr std::string_view Message_NoTest = "در حال آزمونی وجود ندارد !!!";
};

}  // namespace lab
