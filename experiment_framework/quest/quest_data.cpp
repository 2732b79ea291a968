/*
 * Gives each quest completion kind its enumerator's name as text, for example "CubeMode" for the
 * value 2.
 */
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

std::string_view ToString(QuestModeEnum mode) {
    switch (mode) {
        case QuestModeEnum::ARMode:
            return "ARMode";
        case QuestModeEnum::Mode3D:
            return "Mode3D";
        case QuestModeEnum::CubeMode:
            return "CubeMode";
        case QuestModeEnum::ARModeRepeat:
            return "ARModeRepeat";
        case QuestModeEnum::Mode3DRepeat:
            return "Mode3DRepeat";
        case QuestModeEnum::CubeModeRepeat:
            return "CubeModeRepeat";
        case QuestModeEnum::FullyCompleteRepeat:
            return "FullyCompleteRepeat";
        case QuestModeEnum::Ganjeh:
            return "Ganjeh";
    }
    // The switch has no default, so a compiler can warn about an enumerator without a name; a
    // value outside the enum, such as 8, ends here.
    return "Unknown";
}

}  // namespace lab::framework
