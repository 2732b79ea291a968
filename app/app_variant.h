// The two editions built from one code base: the school edition and the consumer edition. Each
// starts with its own first scene and keeps its data in its own folder.
#pragma once

#include <string_view>

namespace lab {

enum class AppVariant { School, Consumer };

// "IntroPage" (school) or "IntroPageB2C" (consumer).
std::string_view FirstSceneName(AppVariant variant);
// "lab-school" or "lab-consumer": the executable, and the name of the default data folder.
std::string_view AppName(AppVariant variant);
// "school" or "consumer".
std::string_view VariantLabel(AppVariant variant);

// The content key of the sample experiment under content/, which both editions' demo data list.
inline constexpr const char* kSampleExperimentKey = "SampleLab";

}  // namespace lab
