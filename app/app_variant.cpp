/*
 * Each function compares with School alone, so another enumerator would get the consumer strings;
 * the views refer to literals and stay valid.
 */
#include "app/app_variant.h"

namespace lab {

std::string_view FirstSceneName(AppVariant variant) {
    return variant == AppVariant::School ? "IntroPage" : "IntroPageB2C";
}

std::string_view AppName(AppVariant variant) {
    return variant == AppVariant::School ? "lab-school" : "lab-consumer";
}

std::string_view VariantLabel(AppVariant variant) {
    return variant == AppVariant::School ? "school" : "consumer";
}

}  // namespace lab
