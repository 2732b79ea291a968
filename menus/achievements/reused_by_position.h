// Lists of rows and tiles are reused by position: entry i of a new list goes to the object made at
// position i, and objects are made from the template only for positions beyond those present. An
// object that no longer exists is made again in its place.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/serial/asset_database.h"

namespace lab {

// The object at `position` of `made`, or a new one from `objectTemplate` under `parent` put there;
// null without a template (or when its root lacks a T).
template <class T>
T* ReusedAt(std::vector<engine::Ref<T>>& made, std::size_t position, const engine::Template* objectTemplate,
            engine::Transform& parent) {
    if (position < made.size())
        if (T* existing = made[position].Get()) return existing;
    if (!objectTemplate) return nullptr;
    T* created = objectTemplate->Instantiate(&parent).template GetComponent<T>();
    if (!created) return nullptr;
    if (position < made.size())
        made[position] = created;
    else
        made.emplace_back(created);
    return created;
}

}  // namespace lab
