#pragma once

#include <optional>
#include <string_view>

namespace figura::engine {

/// Draw order bands of world-space items, back to front. Names: "Background", "Default", "Characters",
/// "Foreground", "UI". Resolved from names when content loads; the frame compares numbers only.
struct SortingLayer {
    static constexpr int BACKGROUND = 0;
    static constexpr int DEFAULT = 1;
    static constexpr int CHARACTERS = 2;
    static constexpr int FOREGROUND = 3;
    static constexpr int UI = 4;

    int value = DEFAULT;

    /// The layer for a name, or nullopt for an unknown one.
    static std::optional<SortingLayer> FromName(std::string_view name);
    [[nodiscard]] std::string_view Name() const;
    constexpr bool operator==(const SortingLayer&) const = default;
    constexpr auto operator<=>(const SortingLayer&) const = default;
};

/// World-space draw order: layer, then order, then submission order (lower draws first, further back).
struct SortKey {
    SortingLayer layer;
    int order = 0;
};

} // namespace figura::engine
