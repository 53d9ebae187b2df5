#pragma once

namespace figura::engine {
class Scene;
}

namespace figura {

/// Escape as a phone's back button: presses the close button of whatever sits on top (the rate popup, the
/// shop, the settings group, the level list), so it does exactly what a tap on that button does. Nothing happens while
/// a screen fade or an advertisement runs, nor in a level, so no progress is ever lost to a stray key.
class BackKey {
public:
    /// True when a close button was pressed.
    static bool Press(engine::Scene& scene);
};

} // namespace figura
