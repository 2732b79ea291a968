// The terminal steps that play the solubility benches' quests, shared by the school and the consumer
// runs.
#pragma once

#include <string>

namespace lab::testing {

// Each of the three solutes chosen and poured four times, a pour's animation apart.
inline std::string PourEachSoluteFourTimes() {
    std::string steps;
    for (int powder = 0; powder < 3; ++powder) {
        steps += "tap Canvas/Powder" + std::to_string(powder) + "\n";
        for (int pour = 0; pour < 4; ++pour) steps += "tap Canvas/PourButton\nwait 1.1\n";
    }
    return steps;
}

// The powder poured, then the burner lit and its six heating steps waited out.
inline constexpr const char* kPourAndHeat =
    "tap Canvas/PourButton\n"
    "wait 1.5\n"
    "hold Experiment/Burner 0.1\n"
    "wait 36\n";

// Each powder chosen on the slider, poured once the heap is back on the spoon, until its objective:
// four, five, two, two and one pours.
inline std::string PourEachPowderToItsObjective() {
    std::string steps;
    const int pours[] = {4, 5, 2, 2, 1};
    for (int powder = 0; powder < 5; ++powder) {
        steps += "slide Canvas/PowderSliderControl/PowderSlider " + std::to_string(powder) + "\nwait 0.6\n";
        for (int pour = 0; pour < pours[powder]; ++pour) steps += "tap Canvas/PourButton\nwait 0.3\n";
    }
    return steps;
}

}  // namespace lab::testing
