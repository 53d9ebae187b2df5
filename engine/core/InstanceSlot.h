#pragma once

namespace figura::engine {

/// The one place the static-instance rule lives: a slot is claimed by the first live object and released
/// only by that same object. Returns false when another live object holds the slot.
template <class T> bool ClaimInstance(T*& slot, T& self) {
    if (slot != nullptr && slot != &self) return false;
    slot = &self;
    return true;
}

template <class T> void ReleaseInstance(T*& slot, T& self) {
    if (slot == &self) slot = nullptr;
}

} // namespace figura::engine
