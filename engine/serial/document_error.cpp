/*
 * Turns the parts of a load failure into one line of what() text, while the exception also keeps
 * each part on its own.
 */
#include "engine/serial/document_error.h"

namespace engine {

namespace {

std::string Describe(const std::string& document, const std::string& object, const std::string& field,
                     const std::string& reason) {
    std::string text = "document \"" + document + "\"";
    if (!object.empty()) text += ", object \"" + object + "\"";
    if (!field.empty()) text += ", field \"" + field + "\"";
    return text + ": " + reason;
}

}  // namespace

// The base is initialised before the members, so Describe reads all four strings before they are
// moved from.
DocumentError::DocumentError(std::string document, std::string object, std::string field, std::string reason)
    : std::runtime_error(Describe(document, object, field, reason)),
      _document(std::move(document)),
      _object(std::move(object)),
      _field(std::move(field)),
      _reason(std::move(reason)) {}

}  // namespace engine
