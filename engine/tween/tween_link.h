// What keeps a tween's target alive in the tween's eyes: a tween whose link reads dead stops
// silently at its next update, before it touches the target.
#pragma once

#include <memory>

namespace engine::tween_detail {

class TweenLink {
  public:
    // Ties the tween to an object held by shared_ptr somewhere (a material, an asset).
    void AddOwner(std::weak_ptr<const void> owner) {
        _owner = std::move(owner);
        _hasOwner = true;
    }

    bool Alive() const { return !_hasOwner || !_owner.expired(); }

  private:
    std::weak_ptr<const void> _owner;
    bool _hasOwner = false;
};

}  // namespace engine::tween_detail
