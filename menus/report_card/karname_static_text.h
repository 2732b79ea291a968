// The report card's texts.
#pragma once

#include <string>

namespace lab {

struct KarnameStaticTExt {
    // Earned against the most obtainable, with the currency's name: " 12 از 30 امتیاز".
    static constexpr const char* score = " {0} از {1} {2}";

    static std::string Score(int current, int total, const std::string& currencyName);
};

}  // namespace lab
