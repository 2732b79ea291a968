// The one error type of scene, template and data-asset documents: what was being loaded, which object
// and which field, and why. Loading that fails leaves nothing of the document behind.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class DocumentError : public std::runtime_error {
  public:
    DocumentError(std::string document, std::string object, std::string field, std::string reason);

    // The document's path or name ("scenes/Lab", "quests/Quest1").
    const std::string& document() const { return _document; }
    // The object's id in the document, empty for data assets and faults above the objects.
    const std::string& object() const { return _object; }
    // "Type.field[...]" for a component field, "field[...]" for a data-asset field; may be empty.
    const std::string& field() const { return _field; }
    const std::string& reason() const { return _reason; }

  private:
    std::string _document;
    std::string _object;
    std::string _field;
    std::string _reason;
};

}  // namespace engine
