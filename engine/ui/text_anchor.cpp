/*
 * Gives the TextAnchor values their serialised names.
 */
#include "engine/ui/text_anchor.h"

#include "engine/serial/json_model.h"

namespace engine {

// The enum's order matters elsewhere: the alignment helpers split its number by three, so
// MiddleRight, 5, gives column 2 (1.0) and row 1 (0.5).
void Describe(EnumValues<TextAnchor>& values) {
    values.Value("UpperLeft", TextAnchor::UpperLeft)
        .Value("UpperCenter", TextAnchor::UpperCenter)
        .Value("UpperRight", TextAnchor::UpperRight)
        .Value("MiddleLeft", TextAnchor::MiddleLeft)
        .Value("MiddleCenter", TextAnchor::MiddleCenter)
        .Value("MiddleRight", TextAnchor::MiddleRight)
        .Value("LowerLeft", TextAnchor::LowerLeft)
        .Value("LowerCenter", TextAnchor::LowerCenter)
        .Value("LowerRight", TextAnchor::LowerRight);
}

}  // namespace engine
