#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <functional>
#include <vector>

namespace figura {

/// What the win and lose screens share: the finished level moved onto the popup's board, and buttons that
/// grow in one after the other.
namespace PopupBoard {

/// Moves the current level's root to board - 0.9 * offset over 0.5 s (linear) and scales it to 0.9;
/// `onScaled` (may be empty) runs when the scale completes.
void ShowLevel(engine::GameObject* board, engine::Vec2 offset, std::function<void()> onScaled);
/// Grows each button to scale 1 over 0.25 s, the first after `delay`, each when the one before has grown;
/// `onLast` (may be empty) runs when the last has grown.
void PopButtons(engine::Component& host, const std::vector<engine::ObjectRef>& buttons, float delay,
                std::function<void()> onLast);
/// Scale 0 at once.
void HideButtons(const std::vector<engine::ObjectRef>& buttons);

} // namespace PopupBoard

} // namespace figura
