// The start of both executables: options, folders, the engine's registries, the edition's first
// scene, and the real-time frame loop (60 frames a second, nothing rendered) with the terminal front
// end reading commands from a script or from standard input.
#pragma once

#include "app/app_variant.h"

namespace lab {

// Returns the process exit code: 0, 1 when a script step failed, 2 for a bad command line.
int RunApp(AppVariant variant, int argc, const char* const* argv);

}  // namespace lab
