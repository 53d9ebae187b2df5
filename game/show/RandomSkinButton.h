#pragma once

#include "engine/core/Component.h"
#include "engine/ui/ListenerList.h"

#include <memory>
#include <string>
#include <vector>

namespace figura {

namespace engine {
class Image;
class Sprite;
template <class T> class ComponentBindings;
} // namespace engine

/// The random-skin offer's button: shows one still-locked skin's picture, picked afresh each time it is
/// enabled, and unlocks and wears that skin once a rewarded advertisement is watched. Main thread only.
class RandomSkinButton final : public engine::Component {
public:
    /// Raised with the skin's name when a skin was unlocked here. Subscribers remove themselves when they go.
    static inline engine::ListenerList<const std::string&> OnSkinUnlocked;

    /// One picture per offerable skin; picture N stands for the skin "skin-" + N.
    std::vector<std::shared_ptr<const engine::Sprite>> sprites;
    engine::ComponentRef<engine::Image> imgHolder;
    /// Hidden when nothing is left to offer, or after the unlock.
    engine::ObjectRef objectToDeactivate;

    void OnEnable() override;

    void OnButtonClick();
    void UnlockSkin(const std::string& skinName);
    void HideSkinGetButton();
    [[nodiscard]] static bool IsSkinUnlocked(std::string_view skinName);

    static void RegisterBindings(engine::ComponentBindings<RandomSkinButton>& b);

private:
    /// The skin of the picture shown now; empty when none is.
    [[nodiscard]] std::string ShownSkin() const;
    void GrantShownSkin(const std::string& skin);
};

} // namespace figura
