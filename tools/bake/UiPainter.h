#pragma once

#include "tools/bake/AtlasPacker.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace figura::bake {

/// Straight (not premultiplied) colour, channels 0..1.
struct Rgba {
    double r = 1, g = 1, b = 1, a = 1;
    [[nodiscard]] Rgba Darker(double k) const { return {r * k, g * k, b * k, a}; }
    [[nodiscard]] Rgba Lighter(double k) const { return {r + (1 - r) * k, g + (1 - g) * k, b + (1 - b) * k, a}; }
    [[nodiscard]] Rgba WithAlpha(double na) const { return {r, g, b, na}; }
};

/// A picture and its nine-slice border (left, bottom, right, top; zeros: not sliced).
struct Painted {
    Surface image;
    std::array<int, 4> border{};
};

/// The flat cartoon look of the interface, drawn with Cairo: one rounded shape language, a darker rim
/// below each face, a soft shadow under everything that sits on the screen, white bold glyphs.
namespace UiPainter {

/// While set, pictures are not blurred: the check pass, which throws its pictures away.
inline bool draft = false;

enum class Shape { Circle, Pill, RoundRect };

/// A button face of `w` x `h` pixels with its rim (`depth` pixels) and shadow; the picture is larger by
/// the shadow margin. Pills and rounded rects are nine-sliced so one picture serves every width.
Painted Button(Shape shape, int w, int h, Rgba face, int depth, double radius);
/// A panel (or, with `frameWidth` > 0, a frame whose middle is see-through) with a rim and a shadow.
Painted Panel(int w, int h, double radius, Rgba fill, Rgba rim, double rimWidth, double frameWidth);
/// A white (or `color`) glyph in a `size` box with a soft drop shadow. False when the glyph is unknown.
bool Icon(std::string_view glyph, int size, Rgba color, Painted& out);
/// The names Icon knows, for error messages.
std::vector<std::string> GlyphNames();
/// The heart of the lives counter and a star (their own colours and an ink outline).
Painted Heart(int size, Rgba fill, Rgba ink);
Painted Star(int size, Rgba fill, Rgba ink);
/// Title word: each letter in the next colour of `colors`, slightly tilted, thick ink outline and shadow.
Painted Logo(const std::string& text, int height, const std::vector<Rgba>& colors, Rgba ink,
             const std::string& fontFile);
/// A banner for popup titles with folded ends.
Painted Ribbon(int w, int h, Rgba face, Rgba ink);
/// Vertical gradient with soft round blobs (menu backdrop); stretched to the screen.
Painted Backdrop(int w, int h, Rgba top, Rgba bottom, Rgba blob);
/// A flat rounded rectangle with no rim or shadow (overlays such as a lock shade), nine-sliced.
Painted Shade(int w, int h, double radius, Rgba color);
/// A flat rectangle (the fade and dim images tint it).
Painted Square(int w, int h, Rgba color);

} // namespace UiPainter

} // namespace figura::bake
