/*
 * Converts between layer numbers and names, using each name's position in one table as its number.
 */
#include "engine/render/SortingLayer.h"

#include <array>

namespace figura::engine {

namespace {
// Must keep the order of the header's constants: "UI" at index 4 is UI = 4.
constexpr std::array<std::string_view, 5> NAMES{"Background", "Default", "Characters", "Foreground", "UI"};
}

std::optional<SortingLayer> SortingLayer::FromName(std::string_view name) {
    for (size_t i = 0; i < NAMES.size(); ++i)
        if (NAMES[i] == name) return SortingLayer{static_cast<int>(i)};
    return std::nullopt;
}

std::string_view SortingLayer::Name() const {
    return value >= 0 && static_cast<size_t>(value) < NAMES.size() ? NAMES[static_cast<size_t>(value)] : "Custom";
}

} // namespace figura::engine
