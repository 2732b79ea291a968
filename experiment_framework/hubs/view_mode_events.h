// The request to change the process-wide view mode, raised by the mode buttons and the tutorial
// and answered by the scene's ChangeViewMode, which stores the mode and reloads the scene.
#pragma once

#include "experiment_framework/hubs/hub_event.h"

namespace lab::framework {

class ViewModeEvents {
  public:
    ViewModeEvents() = delete;

    static inline HubEvent<int> OnViewModeChangeRequested;
};

}  // namespace lab::framework
