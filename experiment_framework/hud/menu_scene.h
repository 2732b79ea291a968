// The menu scene an experiment returns to. Each variant names its own at start-up; the consumer
// variant's scene is the default.
#pragma once

#include <string>

namespace lab::framework {

struct ExperimentMenu {
    static inline const std::string kDefaultScene = "ChooseExperienceB2C";
    static inline std::string sceneName = kDefaultScene;
};

}  // namespace lab::framework
