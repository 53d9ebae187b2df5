#pragma once

#include "engine/core/Component.h"

namespace figura {

namespace engine {
class Button;
class Text;
template <class T> class ComponentBindings;
} // namespace engine

/// The in-level HUD: level name, lives (a text below the name), and the level-list, shop, skip and hint
/// buttons. Opening and closing it switches the game controller's state and the banner.
class GamePlay final : public engine::Component {
public:
    engine::ComponentRef<engine::Text> levelName;
    engine::ComponentRef<engine::Button> btnSkip;
    engine::ComponentRef<engine::Button> btnHint;

    void OnOpen();
    void OnClose();
    void OnClickSelectLevel();
    void OnClickShopUIBttn();
    void OnClickSkipLevel();
    /// The HUD's hint button: the rewarded hint of the game controller, under the same guard.
    void OnClickHint();

    static void RegisterBindings(engine::ComponentBindings<GamePlay>& b);

private:
    /// The HUD acts only while a level is being played and is neither finished nor moving its camera.
    [[nodiscard]] bool CanAct() const;
    /// One flow per tap: set while its fade runs.
    bool busy = false;
};

} // namespace figura
