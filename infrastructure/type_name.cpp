/*
 * Turns a type's ABI name into readable text and strips its namespaces; if demangling fails, the
 * raw name goes through the same cut.
 */
#include "infrastructure/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace lab {

std::string SimpleTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && demangled ? demangled.get() : type.name();
    // Cut at the last "::" that is not inside template arguments.
    int depth = 0;
    std::size_t start = 0;
    // "lab::Box<std::string>" gives start 5, so "Box<std::string>": the inner "::" sits at depth
    // 1.
    for (std::size_t i = 0; i + 1 < full.size(); ++i) {
        char c = full[i];
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (depth == 0 && c == ':' && full[i + 1] == ':') start = i + 2;
    }
    return full.substr(start);
}

}  // namespace lab
