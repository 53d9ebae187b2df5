#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/TweenHandle.h"

#include <functional>
#include <memory>
#include <vector>

namespace figura {

/// The tweens a popup has set going, so that closing it stops them: a closed popup must not grow its
/// buttons, fade in or show panels later. Copies share one record, so chains and delayed starts can hold one.
class PopupTweens {
public:
    void Keep(engine::TweenHandle h);
    /// Kills every kept tween without its completion; anything started before this call stays stopped.
    void KillAll();
    /// A token of the current opening; `Current` is false for it once KillAll has run.
    [[nodiscard]] unsigned Opening() const { return state->opening; }
    [[nodiscard]] bool Current(unsigned opening) const { return state->opening == opening; }

private:
    struct Shared {
        std::vector<engine::TweenHandle> handles;
        unsigned opening = 0;
    };
    std::shared_ptr<Shared> state = std::make_shared<Shared>();
};

/// What the win and lose screens share: the finished level moved onto the popup's board, and buttons that
/// grow in one after the other.
namespace PopupBoard {

/// Moves the current level's root to board - 0.9 * offset over 0.5 s (linear) and scales it to 0.9;
/// `onScaled` (may be empty) runs when the scale completes.
void ShowLevel(engine::GameObject* board, engine::Vec2 offset, std::function<void()> onScaled, PopupTweens& keep);
/// Grows each button to scale 1 over 0.25 s, the first after `delay`, each when the one before has grown;
/// `onLast` (may be empty) runs when the last has grown.
void PopButtons(engine::Component& host, const std::vector<engine::ObjectRef>& buttons, float delay,
                std::function<void()> onLast, PopupTweens& keep);
/// Scale 0 at once.
void HideButtons(const std::vector<engine::ObjectRef>& buttons);

} // namespace PopupBoard

} // namespace figura
