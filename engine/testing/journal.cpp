/*
 * Keeps one process-wide list, built on first use; callers of Journal share it by reference.
 */
#include "engine/testing/journal.h"

#include <utility>

namespace engine::testing {

std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

std::vector<std::string> TakeJournal() {
    return std::exchange(Journal(), {});
}

}  // namespace engine::testing
