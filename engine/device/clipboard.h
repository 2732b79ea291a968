// The system clipboard. Headless it is the process's own: what was copied is what a paste reads.
#pragma once

#include <string>

namespace engine {

class Clipboard {
  public:
    static const std::string& text();
    static void SetText(std::string text);
};

}  // namespace engine
