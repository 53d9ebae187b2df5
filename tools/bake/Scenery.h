#pragma once

#include "tools/bake/UiPainter.h"

#include <cairo.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace figura::bake {

struct BakeContext;

/// One backdrop element of content/scenery/Scenery.json with its fields read and its colours resolved.
struct SceneryElement {
    std::string kind;
    std::map<std::string, Rgba, std::less<>> colors;
    std::map<std::string, double, std::less<>> numbers;
    std::map<std::string, std::array<double, 2>, std::less<>> pairs;
    std::map<std::string, std::string, std::less<>> texts;
    std::vector<Rgba> list;

    [[nodiscard]] double Num(std::string_view key, double def) const;
    [[nodiscard]] std::array<double, 2> Pair(std::string_view key, std::array<double, 2> def) const;
    [[nodiscard]] Rgba Col(std::string_view key, Rgba def) const;
    [[nodiscard]] std::string Text(std::string_view key, const std::string& def) const;
};

struct SceneryChapter {
    int chapter = 0;
    std::string theme;
    std::vector<SceneryElement> elements; ///< drawn in order, back to front
};

struct SceneryProp {
    std::string name;
    std::string art;                                 ///< which drawing (the name unless the source says otherwise)
    double width = 1, height = 1;                    ///< world units
    std::map<std::string, Rgba, std::less<>> colors; ///< overrides of the drawing's colour slots
};

struct SceneryData {
    std::string atlas = "Atlases/Scenery";
    double backdropPixelsPerUnit = 80;
    double propPixelsPerUnit = 90;
    Rgba ink{0.357, 0.227, 0.161, 1};
    double inkWidth = 0.035;              ///< world units
    std::vector<SceneryChapter> chapters; ///< chapter 1..7 at index 0..6
    std::map<std::string, SceneryProp, std::less<>> props;
    std::string fontFile; ///< labels on the contact sheet; empty: none
};

/// The region of a chapter's backdrop in its own sheet.
inline constexpr const char* SCENERY_BACKDROP_REGION = "backdrop";
/// Resource path of chapter `chapter`'s backdrop sheet ("Atlases/Scenery_3").
std::string SceneryBackdropAtlas(const SceneryData& s, int chapter);
/// Resource path of the sheet of every prop ("Atlases/SceneryProps").
std::string SceneryPropsAtlas(const SceneryData& s);

/// The area a backdrop covers around the level origin, world units.
constexpr double BACKDROP_HALF_W = 4.2;
constexpr double BACKDROP_HALF_H = 6.5;
constexpr int SCENERY_CHAPTERS = 7;

/// The scenery source, relative to the content folder.
inline constexpr const char* SCENERY_SOURCE = "scenery/Scenery.json";

/// Reads and checks content/scenery/Scenery.json; a BakeError names the file and the field.
SceneryData LoadScenery(const BakeContext& ctx);
/// The scenery the drawing functions below use; the scenery step sets it, so later steps draw the same art.
void UseScenery(SceneryData data);
const SceneryData& CurrentScenery();

/// Chapter `chapter`'s backdrop with the level origin at pixel (cx, cy) of `cr` (y down), `pxPerUnit` pixels a
/// world unit; it covers x in [-4.2, 4.2], y in [-6.5, 6.5] around the origin. Unknown chapters draw nothing.
void DrawSceneryBackdrop(cairo_t* cr, int chapter, double pxPerUnit, double cx, double cy);
/// A prop at its size from Scenery.json with its bottom centre at pixel (x, y). Unknown props draw nothing.
void DrawSceneryProp(cairo_t* cr, const std::string& prop, double pxPerUnit, double x, double y);

/// The sprite of `prop` for a level of chapter `chapter`. When this bake drew the props, it is the chapter's
/// own sheet ("Atlases/SceneryProps_3", written by WriteChapterPropSheets), so a chapter decodes only the props
/// it shows; otherwise the sheet of every prop an earlier bake left.
std::string SceneryPropSprite(const BakeContext& ctx, int chapter, const std::string& prop);
/// Writes a sheet per chapter of the props SceneryPropSprite handed out, then forgets them.
void WriteChapterPropSheets(BakeContext& ctx);
/// Forgets the props handed out (a bake pass that failed part-way).
void ForgetChapterProps();

/// The drawings props can use, for error messages.
std::vector<std::string> SceneryArtNames();
/// A contact sheet of every backdrop (with a dark figure in front, to judge contrast) and every prop.
void WriteScenerySheet(const std::string& file);

} // namespace figura::bake
