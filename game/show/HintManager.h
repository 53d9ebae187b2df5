#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

class Hint;

/// The level's hints in the order they are offered; a watched hint advertisement shows the next unused one,
/// and a shown hint closes when its character is placed or the level is lost. Main thread only.
class HintManager final : public engine::Component {
public:
    std::vector<engine::ComponentRef<Hint>> hints;
    /// One past the last hint activated; 0 before any.
    int currentHintIndex = 0;

    void ActivateNextHint();
    void CloseActiveHint();
    [[nodiscard]] bool IsCurrentHintActive() const;
    void ResetHints();
    [[nodiscard]] int HintCount() const;
    /// A hint that has not been shown or had its character placed, so one more can still be earned.
    [[nodiscard]] bool HasUnusedHint() const;

    void Start() override;

    static void RegisterBindings(engine::ComponentBindings<HintManager>& b);
};

} // namespace figura
