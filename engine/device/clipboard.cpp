/*
 * Holds the copied text in one process-wide string, which a process state reset empties in place,
 * so references from text() stay valid but see later changes.
 */
#include "engine/device/clipboard.h"

#include "engine/core/process_state.h"

namespace engine {
namespace {

std::string& Content() {
    static std::string* content = [] {
        static std::string value;
        AddProcessStateReset("engine.device.clipboard", [] { value.clear(); });
        return &value;
    }();
    return *content;
}

}  // namespace

const std::string& Clipboard::text() {
    return Content();
}
void Clipboard::SetText(std::string text) {
    Content() = std::move(text);
}

}  // namespace engine
