#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <optional>

namespace figura {

/// A character as the parts beside the puzzle see it. The character controller is one, so a field of this
/// type binds by object path to the character's controller without knowing its class.
class CharacterModel : public engine::Component {
public:
    /// Still playable: not yet placed on its shape.
    [[nodiscard]] virtual bool IsActive() const = 0;
    /// Where the character rests once placed; none when its data is missing.
    [[nodiscard]] virtual std::optional<engine::Vec2> WinSettlePosition() const = 0;
};

} // namespace figura
