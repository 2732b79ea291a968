/*
 * Fills the score template one placeholder at a time, replacing the first match of each;
 * currencyName goes in last, so braces inside it are not expanded.
 */
#include "menus/report_card/karname_static_text.h"

namespace lab {

std::string KarnameStaticTExt::Score(int current, int total, const std::string& currencyName) {
    std::string text = score;
    const auto put = [&text](const std::string& placeholder, const std::string& value) {
        const auto at = text.find(placeholder);
        if (at != std::string::npos) text.replace(at, placeholder.size(), value);
    };
    put("{0}", std::to_string(current));
    put("{1}", std::to_string(total));
    put("{2}", currencyName);
    return text;
}

}  // namespace lab
