// What a browsable entry (a mineral, a specimen) shows: its model, its name, its text and its
// picture. Browsers read entries through this so that one list view serves records of any kind.
#pragma once

#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/render/sprite.h"

namespace lab::framework::Utility {

class IEntryData {
  public:
    virtual ~IEntryData() = default;
    virtual engine::GameObject* EntryObject() const = 0;
    virtual const std::string& EntryTitle() const = 0;
    virtual const std::string& EntryDescription() const = 0;
    virtual const std::shared_ptr<engine::Sprite>& EntryImage() const = 0;

  protected:
    IEntryData() = default;
    IEntryData(const IEntryData&) = default;
    IEntryData& operator=(const IEntryData&) = default;
};

}  // namespace lab::framework::Utility
