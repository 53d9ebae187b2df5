/*
 * Converts easing curves to and from their names through one table indexed by enum value.
 */
#include "engine/tween/Ease.h"

#include <array>

namespace figura::engine {

namespace {

// The order must match the Ease enum: OutQuad has value 5 and sits at index 5. A curve inserted
// there needs its name at the same place here.
constexpr std::array<std::string_view, 18> NAMES = {
    "Linear",     "InSine",  "OutSine",  "InOutSine",  "InQuad", "OutQuad", "InOutQuad", "InCubic",   "OutCubic",
    "InOutCubic", "InQuart", "OutQuart", "InOutQuart", "InBack", "OutBack", "InOutBack", "OutBounce", "OutElastic",
};

} // namespace

std::optional<Ease> EaseFromName(std::string_view name) {
    for (size_t i = 0; i < NAMES.size(); ++i)
        if (NAMES[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

std::string_view EaseName(Ease ease) {
    const auto i = static_cast<size_t>(ease);
    return i < NAMES.size() ? NAMES[i] : std::string_view("?");
}

} // namespace figura::engine
