// Builds the data store's fields, in their fixed order, over one storage.
//
// Persistent fields are restored after every field has been constructed, never from a base
// constructor (the key needs the concrete class). A stored value that no longer parses starts its
// field cleared with a warning, so building never fails because of one bad value.
#pragma once

#include <memory>
#include <vector>

#include "infrastructure/data_field.h"
#include "infrastructure/data_field_storage.h"

namespace lab {

class RegisterDataFields {
  public:
    explicit RegisterDataFields(std::shared_ptr<DataFieldStorage> storage = DataFieldStorage::Default());

    // Hands the fields over, in registration order, to the store that will own them (DataManager);
    // a second call gives an empty list.
    std::vector<std::unique_ptr<DataField>> GetData();

  private:
    std::vector<std::unique_ptr<DataField>> dataFields;
};

}  // namespace lab
