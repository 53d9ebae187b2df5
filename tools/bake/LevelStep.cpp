// content/levels -> Levels/Level_<n>.json (+ Levels/LevelAds, Levels/NonIntro variants), the characters' data
// assets Chars/Data/*.json, one skeleton per level and character, one silhouette atlas per level and the
// level-list previews Level_Icon/<n>.png.
//
// Layout of every level: the characters stand on a mat at the bottom (the change zone, where taps change the
// pose) and the silhouette sits above it. The silhouette is the union of each character's winning pose drawn
// at its settle point, so what the player sees is exactly what the colliders judge. The checks below keep the
// level winnable: a character dragged out of the mat has left the change zone before its sensor reaches the
// silhouette, and nothing of the silhouette overlaps the mat.
#include "tools/bake/CharacterBake.h"
#include "tools/bake/LevelArt.h"
#include "tools/bake/LevelEnding.h"
#include "tools/bake/LevelIntro.h"
#include "tools/bake/LevelScripts.h"
#include "tools/bake/LevelSource.h"
#include "tools/bake/Paint.h"
#include "tools/bake/Scenery.h"
#include "tools/bake/Steps.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string_view>

namespace figura::bake {

namespace {

// It is applied in root space by PoseSilhouette, before Place multiplies by the character's scale,
// and the grab point search runs on the grown outline too.
constexpr double SILHOUETTE_GROW = 0.05; ///< the silhouette is a little larger than the figure
constexpr double SHAPE_MARGIN = 0.12;    ///< room around the silhouette picture for its soft edge
constexpr double ZONE_BELOW = 0.35;      ///< the mat reaches this far below the lowest home
constexpr double ZONE_ABOVE = 0.75;      ///< and this far above the highest one
// Half the width of the ChangeZone collider, which is therefore 5.8 units wide; Layout also uses
// it to keep each home on the mat.
constexpr double ZONE_HALF_W = 2.9;
constexpr double MIN_SPAN = 1.0; ///< home to settle point, so 80 % closeness is a real target
// These limits are tested against the bare silhouette, before SHAPE_MARGIN is added, so the
// picture's box may reach x 2.92 while the shape itself stays within 2.8.
constexpr double PLAY_HALF_W = 2.8;
constexpr double PLAY_TOP = 3.45;
constexpr int LAYER_NO_TAP = 7; ///< silhouette parts and grab markers: ignored by the collision marks
constexpr int LAYER_PICK = 2;   ///< a character's whole-figure area: never hit by the drag ray
/// The outline counter counts the sensors (default layer) and the figure areas, so a wrong pose dropped
/// across the outline of a multi-character silhouette is caught
constexpr int OUTLINE_LAYER_MASK = (1 << 0) | (1 << LAYER_PICK);
// The first character draws at 100 and each later one 10 higher, so 100, 110, 120. Shadows sit at
// 95, below even the first figure, and the hints at 50 and 51 stay under both.
constexpr int CHAR_ORDER = 100;
constexpr double OUTLINE_WIDTH = 0.06; ///< the highlight around a selected character, world units

using Vec = std::array<double, 2>;

// What Layout works out for one character. It owns its polygons and names but only points at the
// source entry and the rig, so the LevelSource and the rig map have to outlive it. Root space
// means the figure's own units around its root; multiply by src->scale and add home or settle to
// get level units.
struct CharLayout {
    const LevelCharSource* src = nullptr;
    const Rig* rig = nullptr;
    // Index i here matches src->poses[i], and the front entry is the one the character starts in,
    // so an empty pose list is not usable.
    std::vector<std::string> anims;    ///< pose animation per entry of src->poses
    // Filled in the order of src->poses. All of these are accepted as winning, while the
    // silhouette is drawn from src->win.front() alone.
    std::vector<std::string> winAnims; ///< the winning ones
    std::string skeleton;              ///< "Skeletons/L05_Boy"
    std::vector<Polygon> silhouette;   ///< winning pose at the settle point, level units
    LevelBox winBox;                   ///< the winning pose's silhouette bounds, root space (unscaled)
    Vec grab{};                        ///< grab point, root space (unscaled)
    double sensorRadius = 0.3;         ///< root space
    // The union over the poses rather than the current one, so the mat checks hold in whatever
    // pose the player leaves the character.
    LevelBox body;                     ///< every pose's bounds, root space
};

// The measured form of one level source. Layout fills it once, and the atlas, the level JSON and
// the preview all read it, which is what keeps the picture, the colliders and the hints on the
// same polygons. The normal and NoIntro variants share one instance; the _Ads variant gets its
// own.
struct LevelLayout {
    const LevelSource* src = nullptr;
    std::vector<CharLayout> chars;
    std::vector<Polygon> silhouette; ///< level units
    LevelBox shapeBox;
    // Bottom and top of the change zone in level units, taken from the lowest and highest home.
    double zoneBottom = 0, zoneTop = 0;
    std::string shapeAtlas;
    // Set only for levels up to 3, and only when the hand skeleton was baked, because the Tutorial
    // node refers to that skeleton.
    bool tutorial = false;
};

// Pads to at least two digits: 5 gives "05", while 120 stays "120".
std::string TwoDigits(int n) { return fmt::format("{:02d}", n); }

/// Pose animation names: "z-s" chapter "-" level "-" character "-p" index.
std::string PoseAnim(int chapter, int level, const std::string& code, size_t index) {
    // For example chapter 2, level 12, code "b" and index 0 give "z-s2-12-b-p0". The "-win" and
    // "-lose" forms are made by appending to this name, here and in LevelJson, so both places have
    // to agree.
    return fmt::format("z-s{}-{}-{}-p{}", chapter, TwoDigits(level), code, index);
}

// The name carries the chapter's first level, not the level being baked, so a character code has
// one such name throughout a chapter. Layout requests the animation and LevelJson waits for it by
// the same name, both through this function.
std::string BeforeLoseAnim(int chapter, const std::string& code) {
    return fmt::format("z-s{}-{}-{}-before-lose", chapter, TwoDigits(ChapterFirstLevel(chapter)), code);
}

/// The boy-and-girl chapters end with a random pick of celebrations and defeats, each drawn from a pose of
/// the library like every other animation.
constexpr const char* BOY = "BaseChar";
constexpr const char* GIRL = "BaseChar_Girl";
// One celebration or defeat: the suffix that ends the animation's name, the library pose it is
// drawn from, and the kind of motion requested for it.
struct EndingAnim {
    const char* suffix;
    const char* pose;
    AnimRequest::Kind kind;
};
// This list and RANDOM_LOSES need the same length. Layout loops over pointers to both in one
// braced list, which compiles only while the two array types are identical.
constexpr EndingAnim RANDOM_WINS[] = {{"win1", "cheer", AnimRequest::Kind::Win},
                                      {"win2", "star", AnimRequest::Kind::Win}};
constexpr EndingAnim RANDOM_LOSES[] = {{"lose1", "sit", AnimRequest::Kind::BeforeLose},
                                       {"lose2", "scared", AnimRequest::Kind::Lose}};

// Layout uses this to decide whether to request the ending animations and LevelJson to decide
// whether to refer to them, so the two cannot disagree. LevelJson also relies on a true result
// when it looks up both characters without testing for a miss.
bool HasBoyAndGirl(const LevelSource& lv) {
    if (lv.chapter != 2 && lv.chapter != 6) return false;
    auto has = [&](const char* n) {
        return std::any_of(lv.chars.begin(), lv.chars.end(), [&](const LevelCharSource& c) { return c.name == n; });
    };
    return has(BOY) && has(GIRL);
}

// Like BeforeLoseAnim, it uses the chapter's first level, so the names are the same in each level
// of the chapter.
std::string EndingAnimName(int chapter, const std::string& code, const char* suffix) {
    return fmt::format("z-s{}-{}-{}-{}", chapter, TwoDigits(ChapterFirstLevel(chapter)), code, suffix);
}

// Tests a point against the polygons together by the nonzero winding rule, so parts that overlap
// in the same direction count as one solid area. For the unit square listed counterclockwise and
// the point (0.5, 0.5), the right edge runs upward with cross 0.5 and adds one, the left edge adds
// nothing, and the winding of 1 means inside.
bool Inside(const std::vector<Polygon>& polys, Vec p) {
    int winding = 0;
    for (const Polygon& poly : polys)
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            const auto& a = poly[j];
            const auto& b = poly[i];
            const double cross = (b[0] - a[0]) * (p[1] - a[1]) - (p[0] - a[0]) * (b[1] - a[1]);
            // One end is compared with <= and the other with >, so a vertex exactly at the height
            // of p is counted for one of its two edges and not twice. Horizontal edges match
            // neither branch.
            if (a[1] <= p[1] && b[1] > p[1] && cross > 0) ++winding;
            else if (a[1] > p[1] && b[1] <= p[1] && cross < 0) --winding;
        }
    return winding != 0;
}

// Unsigned distance from p to the nearest edge, the same inside and outside, so callers test
// Inside first. Edges count even where another polygon covers them. With no edges at all the
// result is infinity.
double EdgeDistance(const std::vector<Polygon>& polys, Vec p) {
    double best = std::numeric_limits<double>::infinity();
    for (const Polygon& poly : polys)
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            const double ax = poly[j][0], ay = poly[j][1], bx = poly[i][0], by = poly[i][1];
            const double dx = bx - ax, dy = by - ay;
            const double len2 = dx * dx + dy * dy;
            // Position of the projection along the edge; an edge of zero length is treated as its
            // start point to avoid dividing by zero.
            double t = len2 > 0 ? ((p[0] - ax) * dx + (p[1] - ay) * dy) / len2 : 0;
            // Keeps the nearest point on the segment. For the edge (0,0) to (2,0) and the point
            // (3,1), t is 1.5 and becomes 1, so the distance is measured to the end (2,0) and is
            // about 1.41.
            t = std::clamp(t, 0.0, 1.0);
            const double ex = p[0] - ax - t * dx, ey = p[1] - ay - t * dy;
            // the distance is never below its larger leg: skip the root for edges that cannot be nearer
            if (std::max(std::abs(ex), std::abs(ey)) >= best) continue;
            best = std::min(best, std::hypot(ex, ey));
        }
    return best;
}

// Starts from an inverted box, so the first vertex sets all four sides. Input without vertices
// returns the inverted box, which is why Layout rejects an empty winning pose before it asks for
// bounds.
LevelBox Bounds(const std::vector<Polygon>& polys) {
    LevelBox b{1e9, 1e9, -1e9, -1e9};
    for (const Polygon& p : polys)
        for (const auto& v : p) {
            b.minX = std::min(b.minX, v[0]);
            b.minY = std::min(b.minY, v[1]);
            b.maxX = std::max(b.maxX, v[0]);
            b.maxY = std::max(b.maxY, v[1]);
        }
    return b;
}

/// The grab point: deep inside the winning pose and close to the middle of the body (the hip bone lifted a
/// little), so pressing the torso grabs the character. Returns the point and its distance to the outline.
std::pair<Vec, double> GrabPoint(const Rig& rig, const RigPose& pose, const std::vector<Polygon>& sil) {
    // The target when the rig names no hip bone, in root space.
    Vec centre{0, 1.3};
    const int hip = rig.BoneIndex(rig.hipBone);
    if (hip >= 0) {
        const auto world = rig.Pose(pose);
        const auto p = world[static_cast<size_t>(hip)].Apply(0, 0.35);
        centre = {p[0], p[1]};
    }
    const LevelBox b = Bounds(sil);
    std::vector<double> xs, ys; // the grid, stepped as it always was
    // The steps are accumulated by repeated addition. Computing minX + i * 0.04 instead could
    // differ in the last bits and move the chosen point, and with it the baked output.
    for (double x = b.minX; x <= b.maxX; x += 0.04) xs.push_back(x);
    for (double y = b.minY; y <= b.maxY; y += 0.04) ys.push_back(y);
    // The cost of distance from the body's middle: 0.35 for each unit.
    auto away = [&](double x, double y) { return 0.35 * std::hypot(x - centre[0], y - centre[1]); };
    // Depth counts up to 0.3 and distance is subtracted. A point 0.4 deep and 0.2 from the centre
    // scores 0.3 - 0.07 = 0.23, which beats a point at the centre that is just 0.1 deep. The raw
    // depth goes out through d, because the caller needs it uncapped.
    auto score = [&](double x, double y, double& d) {
        d = EdgeDistance(sil, {x, y});
        return std::min(d, 0.3) - away(x, y);
    };
    // A floor from the grid points around the centre first: a point whose best possible score is below it
    // cannot be the answer, so the scan below skips it and still returns the first best point in its order.
    double floor = -1e9;
    // Index of the first grid value not below c. It equals the size when c lies beyond the grid,
    // so the loops below clamp their upper end.
    const auto near = [](const std::vector<double>& v, double c) {
        return static_cast<size_t>(std::lower_bound(v.begin(), v.end(), c) - v.begin());
    };
    const size_t cx = near(xs, centre[0]), cy = near(ys, centre[1]);
    // Looks at up to 7 by 7 points, three to each side of the centre's index. The test before
    // subtracting keeps the unsigned index from wrapping below zero.
    for (size_t j = cy > 3 ? cy - 3 : 0; j < std::min(ys.size(), cy + 4); ++j)
        for (size_t i = cx > 3 ? cx - 3 : 0; i < std::min(xs.size(), cx + 4); ++i) {
            double d = 0;
            // Only inside points may raise the floor, since the scan accepts no others. If none of
            // these points is inside, the floor stays at -1e9 and skips nothing.
            if (Inside(sil, {xs[i], ys[j]})) floor = std::max(floor, score(xs[i], ys[j], d));
        }
    Vec best = centre;
    double bestScore = -1e9, bestDist = 0;
    // Runs from bottom to top and left to right. The strict comparison further down keeps the
    // first of several equal scores, so changing the loop order could change the result.
    for (const double y : ys)
        for (const double x : xs) {
            // the edge term adds at most 0.3: points too far from the centre cannot beat the best so far
            const double bound = 0.3 - away(x, y);
            // The two comparisons differ on purpose. A point that merely equals the best so far
            // cannot replace it, but one that equals the floor may be the very point that set the
            // floor, and it must still be scored. Both tests are cheap and come before the walks
            // over the outline in Inside and EdgeDistance.
            if (bound <= bestScore || bound < floor) continue;
            if (!Inside(sil, {x, y})) continue;
            double d = 0;
            const double s = score(x, y, d);
            if (s > bestScore) {
                bestScore = s;
                best = {x, y};
                bestDist = d;
            }
        }
    // If no grid point lies inside, this is still the starting centre with distance 0, which
    // Layout turns into the smallest sensor radius.
    return {best, bestDist};
}

// Scales around the root origin and then moves, so a vertex (1, 2) at scale 0.5 placed at (0.3, 1)
// lands on (0.8, 2). The input stays in root space for further use.
std::vector<Polygon> Place(const std::vector<Polygon>& polys, double scale, Vec at) {
    std::vector<Polygon> out = polys;
    for (Polygon& p : out)
        for (auto& v : p) v = {at[0] + v[0] * scale, at[1] + v[1] * scale};
    return out;
}

// Loads a rig on first use and hands out a reference into the map. CharLayout keeps that address,
// which is sound because std::map does not move its elements when more are inserted; a container
// that relocates them would leave the pointers dangling.
const Rig& CachedRig(const BakeContext& ctx, std::map<std::string, Rig>& rigs, const std::string& name) {
    auto it = rigs.find(name);
    if (it == rigs.end()) it = rigs.emplace(name, LoadRig(ctx, name)).first;
    return it->second;
}

/// `tag` names the variant ("" or "_Ads"): its silhouette has its own atlas.
LevelLayout Layout(BakeContext& ctx, const LevelSource& lv, std::map<std::string, Rig>& rigs, bool hand,
                   const std::string& tag = "") {
    SourceReader r(lv.file);
    LevelLayout L;
    L.src = &lv;
    L.tutorial = hand && lv.level <= 3;
    double lowestHome = 1e9, highestHome = -1e9;
    for (const LevelCharSource& c : lv.chars) {
        lowestHome = std::min(lowestHome, c.home[1]);
        highestHome = std::max(highestHome, c.home[1]);
    }
    // Homes at y -3 and -2.8 give a zone from -3.35 to -2.05. This needs the homes of the whole
    // level, hence the separate loop before the characters are laid out.
    L.zoneBottom = lowestHome - ZONE_BELOW;
    L.zoneTop = highestHome + ZONE_ABOVE;

    for (const LevelCharSource& c : lv.chars) {
        CharLayout cl;
        cl.src = &c;
        cl.rig = &CachedRig(ctx, rigs, c.rig);
        cl.skeleton = fmt::format("L{}_{}", TwoDigits(lv.level), c.name);
        std::vector<AnimRequest> requests;
        cl.body = {1e9, 1e9, -1e9, -1e9};
        // Each pose adds one name to anims and three animation requests: the pose itself, its
        // defeat and its celebration.
        for (size_t i = 0; i < c.poses.size(); ++i) {
            const RigPose& pose = cl.rig->FindPose(c.poses[i], fmt::format("{}.poses[{}]", c.field, i), lv.file);
            const std::string name = PoseAnim(lv.chapter, lv.level, c.code, i);
            cl.anims.push_back(name);
            requests.push_back({name, c.poses[i], AnimRequest::Kind::Pose});
            requests.push_back({name + "-lose", c.poses[i], AnimRequest::Kind::Lose});
            // every pose gets its celebration: the bonus variant of a level may win with another pose
            requests.push_back({name + "-win", c.poses[i], AnimRequest::Kind::Win});
            // A win entry is recognised only if it also appears in poses, since the comparison is
            // by pose name against that list.
            if (std::find(c.win.begin(), c.win.end(), c.poses[i]) != c.win.end()) cl.winAnims.push_back(name);
            const PoseBox pb = PoseBounds(*cl.rig, pose);
            cl.body.minX = std::min(cl.body.minX, pb.minX);
            cl.body.minY = std::min(cl.body.minY, pb.minY);
            cl.body.maxX = std::max(cl.body.maxX, pb.maxX);
            cl.body.maxY = std::max(cl.body.maxY, pb.maxY);
        }
        // Drawn from the first pose, whatever pose the character may be in when the level is lost.
        requests.push_back({BeforeLoseAnim(lv.chapter, c.code), c.poses[0], AnimRequest::Kind::BeforeLose});
        // In these levels the boy and the girl each get four more animations, two wins and two
        // defeats. Other characters in the same level get none.
        if (HasBoyAndGirl(lv) && (c.name == BOY || c.name == GIRL))
            for (const auto* list : {&RANDOM_WINS, &RANDOM_LOSES})
                for (const EndingAnim& e : *list)
                    requests.push_back({EndingAnimName(lv.chapter, c.code, e.suffix), e.pose, e.kind});
        // the story intros of chapters 6 and 7 ask for their own idle name
        if (lv.level == ChapterFirstLevel(lv.chapter) && lv.chapter >= 6)
            requests.push_back({fmt::format("z-s{}-{}-sp-{}-p0", lv.chapter, TwoDigits(lv.level), c.code), c.poses[0],
                                AnimRequest::Kind::Pose});
        // The skeleton name has no variant tag, so the _Ads layout of a level asks for the same
        // skeleton. The requests are built from the poses and not from which of them wins.
        BakeSkeleton(ctx, *cl.rig, cl.skeleton, requests);
        // The path prefix is added after the bake, because BakeSkeleton is given the bare name
        // while the level JSON refers to the full resource path.
        cl.skeleton = "Skeletons/" + cl.skeleton;

        // The first winning pose alone shapes the silhouette, the grab point and the hint, even
        // when the level accepts several.
        const RigPose& winPose = cl.rig->FindPose(c.win.front(), FieldPath(c.field, "win[0]"), lv.file);
        const std::vector<Polygon> local = PoseSilhouette(*cl.rig, winPose, SILHOUETTE_GROW);
        if (local.empty()) r.Fail(FieldPath(c.field, "win[0]"), "the winning pose draws nothing");
        // the search over the pose is the slow part of a level: once per figure and pose, for both passes
        const std::string grabKey = c.rig + "/" + c.win.front();
        // The key leaves out scale and settle point because the search works in root space, where
        // neither matters. The cache sits in the context, so it serves later levels and the _Ads
        // layouts as well.
        auto found = ctx.grabPoints.find(grabKey);
        if (found == ctx.grabPoints.end()) {
            const auto [at, d] = GrabPoint(*cl.rig, winPose, local);
            found = ctx.grabPoints.emplace(grabKey, std::array<double, 3>{at[0], at[1], d}).first;
        }
        const Vec grab{found->second[0], found->second[1]};
        const double depth = found->second[2];
        cl.grab = grab;
        // Takes 80 % of the depth, so that a sensor above the lower limit stays within the outline
        // when the figure is at its settle point. A depth of 0.3 gives 0.24, 0.5 is capped at
        // 0.32, and 0 still yields 0.1.
        cl.sensorRadius = std::clamp(depth * 0.8, 0.1, 0.32);
        // The silhouette is kept in level units while winBox below stays unscaled, because the
        // hint picture is scaled later by its node.
        cl.silhouette = Place(local, c.scale, c.settle);
        cl.winBox = Bounds(local);

        const double span = std::hypot(c.settle[0] - c.home[0], c.settle[1] - c.home[1]);
        if (span < MIN_SPAN)
            r.Fail(FieldPath(c.field, "settle"),
                   fmt::format("only {:.2f} units from home; keep it {} or more", span, MIN_SPAN));
        // Fails when the figure's vertical extent at home, over its poses, lies wholly above or
        // wholly below the zone; a partial overlap is enough to pass.
        if (c.home[1] + c.scale * cl.body.minY > L.zoneTop || c.home[1] + c.scale * cl.body.maxY < L.zoneBottom)
            r.Fail(FieldPath(c.field, "home"), "the character does not stand on the mat");
        // Keeps 0.3 root units to each side of the home on the mat. At scale 1 the home may be at
        // most 2.6 from the middle, at scale 0.5 at most 2.75.
        if (std::abs(c.home[0]) + c.scale * 0.3 > ZONE_HALF_W) r.Fail(FieldPath(c.field, "home"), "off the mat");
        L.chars.push_back(std::move(cl));
    }

    // The parts are joined as separate polygons, without merging. Their outlines may overlap, and
    // each one becomes its own collider path.
    for (const CharLayout& c : L.chars)
        L.silhouette.insert(L.silhouette.end(), c.silhouette.begin(), c.silhouette.end());
    const LevelBox sb = Bounds(L.silhouette);
    // There is no limit for the bottom here, because it depends on each character and is checked
    // against the mat in the next loop.
    if (sb.minX < -PLAY_HALF_W || sb.maxX > PLAY_HALF_W || sb.maxY > PLAY_TOP)
        r.Fail("characters",
               fmt::format("the silhouette spans x {:.2f}..{:.2f}, y up to {:.2f}; keep it in x -{} .. {}, "
                           "y <= {}",
                           sb.minX, sb.maxX, sb.maxY, PLAY_HALF_W, PLAY_HALF_W, PLAY_TOP));
    for (const CharLayout& c : L.chars) {
        const LevelCharSource& s = *c.src;
        // leaving the mat upwards: the root leaves the change zone before the sensor can touch the silhouette
        const double sensorWhenFree = L.zoneTop + s.scale * (c.grab[1] - c.body.minY + c.sensorRadius);
        // Example: with the zone top at -2, scale 0.5, grab height 1.2, lowest body point 0 and
        // sensor radius 0.3, the sensor's upper edge is at -2 + 0.5 * 1.5 = -1.25 when the feet
        // leave the mat. The silhouette must then start at -1.20 or higher. The lowest point over
        // the poses makes this the worst case.
        if (sensorWhenFree + 0.05 > sb.minY)
            r.Fail(FieldPath(s.field, "settle"),
                   fmt::format("the silhouette starts at y {:.2f}, too close to the mat (keep its bottom above {:.2f})",
                               sb.minY, sensorWhenFree + 0.05));
        // Since body covers each pose, this also holds for a wrong pose dropped at the settle
        // point.
        if (s.settle[1] + s.scale * c.body.minY < L.zoneTop + 0.05)
            r.Fail(FieldPath(s.field, "settle"), "the character would still stand in the change zone when placed");
    }
    // placed characters must not touch each other's sensors
    for (size_t i = 0; i < L.chars.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            // j stays below i, so each pair is compared once and a level with one character skips
            // the check.
            const CharLayout& a = L.chars[i];
            const CharLayout& b = L.chars[j];
            const Vec pa{a.src->settle[0] + a.grab[0] * a.src->scale, a.src->settle[1] + a.grab[1] * a.src->scale};
            const Vec pb{b.src->settle[0] + b.grab[0] * b.src->scale, b.src->settle[1] + b.grab[1] * b.src->scale};
            // The gap is 0.3 level units between the sensor circles, not between their centres.
            // Two radii of 0.24 at scale 0.6 need centres at least 0.144 + 0.144 + 0.3 = 0.588
            // apart.
            if (std::hypot(pa[0] - pb[0], pa[1] - pb[1]) <
                a.sensorRadius * a.src->scale + b.sensorRadius * b.src->scale + 0.3)
                r.Fail(FieldPath(a.src->field, "settle"), fmt::format("too close to {}'s settle point", b.src->name));
        }

    // This box sets the size of the three silhouette pictures and the point the camera focus is
    // placed at.
    L.shapeBox = {sb.minX - SHAPE_MARGIN, sb.minY - SHAPE_MARGIN, sb.maxX + SHAPE_MARGIN, sb.maxY + SHAPE_MARGIN};
    // Level 5 gives "Atlases/Shape_5", or "Atlases/Shape_5_Ads" for the ads layout. The NoIntro
    // variant reuses the normal one.
    L.shapeAtlas = fmt::format("Atlases/Shape_{}{}", lv.level, tag);
    return L;
}

// The atlas writer and HintsNode both build the region name here, so a hint's sprite reference
// matches what was packed.
std::string HintRegion(const LevelCharSource& c) { return "hint-" + c.name; }

// Packs the silhouette in three colourings plus one hint for each character. ShapeNode and
// HintsNode refer to these regions by name, so a renamed region has to change there too.
void WriteShapeAtlas(BakeContext& ctx, const LevelLayout& L) {
    const LevelBox& b = L.shapeBox;
    AtlasPacker packer;
    packer.tightWidth = true;
    auto add = [&](const char* name, Rgba fill, Rgba rim) {
        Surface img = ctx.checking ? NewSurface(1, 1) : LevelArt::Silhouette(L.silhouette, b, fill, rim);
        // Size in units is read back from the finished surface instead of the box, so rounding to
        // whole pixels does not shift the pivot.
        const double w = cairo_image_surface_get_width(img.get()) / LevelArt::SHAPE_PIXELS_PER_UNIT;
        const double h = cairo_image_surface_get_height(img.get()) / LevelArt::SHAPE_PIXELS_PER_UNIT;
        // The pivot is the place of the level's origin as a fraction of the picture, which lets
        // the sprite sit on a node at (0, 0) and still cover the colliders. With minX -1 and a
        // width of 2 it is 0.5; with minY 0.5 and a height of 2 it is -0.25, outside the picture.
        packer.Add(name, std::move(img), {-b.minX / w, -b.minY / h}, LevelArt::SHAPE_PIXELS_PER_UNIT);
    };
    // The three share one box and so one pivot, and swapping the sprite for feedback does not move
    // the shape.
    add("shape", {0.12, 0.1, 0.22, 0.82}, {1, 1, 1, 0.35});
    add("shape-wrong", {0.72, 0.12, 0.16, 0.85}, {1, 0.8, 0.8, 0.6});
    add("shape-right", {0.16, 0.62, 0.3, 0.85}, {1, 1, 0.75, 0.8});
    // each hint is drawn from the same winning pose that made its part of the silhouette
    for (const CharLayout& c : L.chars) {
        const LevelBox& wb = c.winBox;
        const RigPose& pose = c.rig->FindPose(c.src->win.front(), FieldPath(c.src->field, "win[0]"), L.src->file);
        // Here the pivot is the figure's root, so a hint node at the settle point with the
        // character's scale falls on that character's part of the silhouette.
        packer.Add(HintRegion(*c.src), LevelArt::HintPicture(*c.rig, pose, wb, !ctx.checking),
                   {-wb.minX / (wb.maxX - wb.minX), -wb.minY / (wb.maxY - wb.minY)}, LevelArt::SHAPE_PIXELS_PER_UNIT);
    }
    packer.Write(ctx, L.shapeAtlas, L.src->file);
}

Json V(Vec v) { return Json::array({v[0], v[1]}); }
// Without fields the component still gets an empty object, not null.
Json Comp(const char* type, Json fields = Json::object()) {
    return Json{{"type", type}, {"fields", std::move(fields)}};
}
// One entry of an event list: which node, which of its components, and the operation to run. In
// the calls below "." stands for the level's root node, which carries Level and the random ending
// components.
Json Call(const std::string& target, const char* component, const char* op) {
    return Json{{"target", target}, {"component", component}, {"operation", op}};
}
Json Node(const std::string& name, Vec pos = {0, 0}) { return Json{{"name", name}, {"position", V(pos)}}; }

// One path for each polygon, with the vertices in their given order and the first one not repeated
// at the end; the edge colliders in ShapeNode do repeat it.
Json PolyPaths(const std::vector<Polygon>& polys) {
    Json paths = Json::array();
    for (const Polygon& p : polys) {
        Json path = Json::array();
        for (const auto& v : p) path.push_back(Json::array({v[0], v[1]}));
        paths.push_back(std::move(path));
    }
    return paths;
}

// Where one version of a level is written and how it is labelled. The geometry is not part of it,
// so the same LevelLayout can be written under more than one Variant.
struct Variant {
    std::string resource; ///< "Level_12_Ads"
    std::string folder;   ///< "Levels/LevelAds/"
    std::string dataTag;  ///< "_Ads": each variant has its own data assets
    // Taken from the level source for the normal and NoIntro versions and set to 1 for ads.
    int levelType = 0;
};

// Builds the node tree of one character and, as a side effect, writes that character's data asset
// for the variant. The index is the position in the level's list: it sets the drawing order, and
// position 0 marks the main character. Coordinates of the children are in root space, because the
// node itself carries the scale.
Json CharacterNode(BakeContext& ctx, const LevelLayout& L, const CharLayout& c, size_t index, const Variant& var,
                   bool multi) {
    const LevelSource& lv = *L.src;
    const LevelCharSource& s = *c.src;
    const std::string& n = s.name;
    // Level 5 with the tag "_Ads" and the name "Boy" gives "Chars/Data/L05_Ads_Boy", so variants
    // do not overwrite each other's file.
    const std::string data = fmt::format("Chars/Data/L{}{}_{}", TwoDigits(lv.level), var.dataTag, n);
    Json anims = Json::array();
    for (const std::string& a : c.anims) anims.push_back(a);
    // Home and settle point are written in level units. The animation list is filled on
    // multi-character levels only, the same ones that get PlaySingleWinPosAnim below.
    ctx.WriteJson(data + ".json", Json{{"version", 1},
                                       {"fixedPosOfThisChar", V(s.home)},
                                       {"winSettelPosition", V(s.settle)},
                                       {"animationListHolder", multi ? anims : Json::array()}});

    // The tap box is trimmed from the union of the poses but keeps its centre: bounds of 1.0 by
    // 2.0 become 0.85 by 1.9.
    const double bw = (c.body.maxX - c.body.minX) * 0.85, bh = (c.body.maxY - c.body.minY) * 0.95;
    const Vec bodyCentre{(c.body.minX + c.body.maxX) / 2, (c.body.minY + c.body.maxY) / 2};
    Json node = Node(n, s.home);
    node["tag"] = "Char";
    node["layer"] = "Draggable";
    node["scale"] = Json::array({s.scale, s.scale});
    // The name, the index 0 and the skeleton's initialAnimation below all describe the first pose
    // and have to change together.
    Json cc{{"posAnimNameHolderList", anims},
            {"currentAnimName", c.anims.front()},
            {"currentAnimIndex", 0},
            {"holdingEffect", n + "/HoldingEffect"},
            {"colliders", Json::array({n + "/Sensor"})},
            {"colliderHolder", Json::array({n + "/Sensor", n + "/Pick", n})},
            {"dataHolderScriptableObj", data}};
    // On tutorial levels the character's first placement event starts the hand's move animation on
    // the Level component.
    if (L.tutorial) cc["OnFirstPosSetEvent"] = Json::array({Call(".", "Level", "PlayMoveAnimTutorialPart")});
    node["components"] = Json::array({
        Comp("BoxCollider2D", {{"isTrigger", true}, {"size", Json::array({bw, bh})}, {"offset", V(bodyCentre)}}),
        Comp("SkeletonAnimation", {{"skeletonData", c.skeleton},
                                   {"initialAnimation", c.anims.front()},
                                   {"loop", true},
                                   {"outline", {{"color", "#fff6c8"}, {"width", OUTLINE_WIDTH}}},
                                   {"sortingOrder", CHAR_ORDER + static_cast<int>(index) * 10}}),
        Comp("CharController", std::move(cc)),
    });
    if (multi) node["components"].push_back(Comp("PlaySingleWinPosAnim"));
    // the level's main character is listed first and wears the player's shop skin
    if (index == 0) node["components"].push_back(Comp("SkinLoop"));

    Json marker = Node("HoldingEffect", c.grab);
    marker["layer"] = LAYER_NO_TAP; // grows to 25 units when selected: it must touch nothing that counts
    marker["components"] = Json::array({
        Comp("CircleCollider2D", {{"isTrigger", true}, {"radius", 0.3}}),
        Comp("SpriteRenderer", {{"sprite", "Atlases/LevelFx#grab"}, {"sortingOrder", 2030}}),
    });
    Json sensor = Node("Sensor", c.grab);
    // The radius is in root units and shrinks with the node's scale, as Layout assumed when it
    // multiplied it by the scale in its distance checks.
    sensor["components"] = Json::array({
        Comp("CircleCollider2D", {{"isTrigger", true}, {"radius", c.sensorRadius}}),
        Comp("AreaSubCheck", {{"charController", n}}),
        Comp("ParentHolder", {{"parentTransformHolder", n}}),
    });
    // the whole figure picks the character on multi-character levels (nearest centre wins)
    Json pick = Node("Pick", bodyCentre);
    // Its box is centred by the node's own position, so it needs no offset, unlike the box on the
    // character's root, which covers the same area.
    pick["layer"] = LAYER_PICK;
    pick["components"] = Json::array({
        Comp("BoxCollider2D", {{"isTrigger", true}, {"size", Json::array({bw, bh})}}),
        Comp("ParentHolder", {{"parentTransformHolder", n}}),
    });
    Json shadow = Node("Shadow", {bodyCentre[0], 0.02});
    // The width follows the tap box within limits: 1.05 gives 0.75, 0.5 is raised to 0.6 and 2 is
    // held at 1.1.
    shadow["scale"] = Json::array({std::clamp(bw / 1.4, 0.6, 1.1), 1.0});
    shadow["components"] =
        Json::array({Comp("SpriteRenderer", {{"sprite", "Atlases/LevelFx#shadow"}, {"sortingOrder", CHAR_ORDER - 5}})});
    node["children"] = Json::array({marker, sensor, pick, shadow});
    return node;
}

// Builds the silhouette node. Its sprite, its trigger polygon, the outline edges and the marks'
// polygon all come from L.silhouette in level units, so the node stays at the origin with no
// scale.
Json ShapeNode(const LevelLayout& L, bool multi) {
    const std::string atlas = L.shapeAtlas;
    // One flat list of the winning animations of all characters. The names contain the character
    // code, which tells the entries apart.
    Json winning = Json::array();
    for (const CharLayout& c : L.chars)
        for (const std::string& w : c.winAnims) winning.push_back(w);
    Json shape = Node("Shape");
    shape["tag"] = "TargetShapeToFit";
    shape["layer"] = LAYER_NO_TAP;
    shape["components"] = Json::array({
        Comp("SpriteRenderer", {{"sprite", atlas + "#shape"}, {"sortingOrder", 0}}),
        Comp("PolygonCollider2D", {{"isTrigger", true}, {"paths", PolyPaths(L.silhouette)}}),
        Comp("TargetShape", {{"requiredWinningPos", winning},
                             {"wrongPosWasDropedVisualFeedback", atlas + "#shape-wrong"},
                             {"correctPosWasDropedVisualFeedback", atlas + "#shape-right"},
                             {"collideEffectTemplate", "Shape/Effect"}}),
    });
    Json children = Json::array();
    // The outline edges exist on multi-character levels only, with one edge collider for each
    // polygon.
    if (multi) {
        Json edge = Node("Edge");
        edge["layer"] = LAYER_NO_TAP;
        Json comps = Json::array();
        for (const Polygon& p : L.silhouette) {
            Json pts = Json::array();
            for (const auto& v : p) pts.push_back(Json::array({v[0], v[1]}));
            // An edge collider is an open chain, so the first point is repeated to close the loop;
            // a triangle gets four points. Without it one side of the outline would have no edge.
            pts.push_back(Json::array({p.front()[0], p.front()[1]}));
            comps.push_back(Comp("EdgeCollider2D", {{"isTrigger", true}, {"points", pts}}));
        }
        comps.push_back(Comp("EdgeColliderManagerShape", {{"layerToDetect", OUTLINE_LAYER_MASK}}));
        edge["components"] = std::move(comps);
        children.push_back(std::move(edge));
    }
    Json marks = Node("Marks");
    marks["layer"] = LAYER_NO_TAP;
    Json pool = Json::array();
    Json markNodes = Json::array();
    // The number of marks matches maxSpawnPoints below, and the pool refers to them by path, so
    // count and names have to change together. They start inactive and wait in the pool.
    for (int i = 1; i <= 3; ++i) {
        Json m = Node(fmt::format("Mark{}", i));
        m["active"] = false;
        m["components"] =
            Json::array({Comp("SpriteRenderer", {{"sprite", "Atlases/LevelFx#mark"}, {"sortingOrder", 2026}})});
        markNodes.push_back(std::move(m));
        pool.push_back(fmt::format("Shape/Marks/Mark{}", i));
    }
    marks["components"] = Json::array({
        Comp("PolygonCollider2D", {{"isTrigger", true}, {"paths", PolyPaths(L.silhouette)}}),
        Comp("ShapeCollPointManager", {{"maxSpawnPoints", 3}, {"objectPool", pool}}),
    });
    marks["children"] = std::move(markNodes);
    children.push_back(std::move(marks));
    Json effect = Node("Effect");
    // Inactive because it serves as the template that TargetShape names as "Shape/Effect".
    effect["active"] = false;
    effect["components"] =
        Json::array({Comp("SpriteRenderer", {{"sprite", "Atlases/LevelFx#effect"}, {"sortingOrder", 2040}})});
    children.push_back(std::move(effect));
    shape["children"] = std::move(children);
    return shape;
}

constexpr int HINT_ORDER = 50; ///< above the silhouette, below every character

/// The level's hints in the order they are offered, each hidden until earned, with the grab ring as a child
/// picture that pulses with it.
Json HintsNode(const LevelLayout& L, Json& hintPaths) {
    // Besides returning the node, this appends each hint's path to hintPaths, in the same order as
    // the children. A name in the source without a matching character stops the bake.
    Json hints = Node("Hints");
    Json children = Json::array();
    for (const std::string& name : L.src->hints) {
        const auto c =
            std::find_if(L.chars.begin(), L.chars.end(), [&](const CharLayout& cl) { return cl.src->name == name; });
        if (c == L.chars.end())
            throw BakeError(L.src->file, "hints", fmt::format("the level has no character \"{}\"", name));
        const LevelCharSource& s = *c->src;
        // Position and scale repeat the character's placement at its settle point, since the
        // picture was drawn unscaled around the root.
        Json hint = Node("Hint_" + name, s.settle);
        hint["scale"] = Json::array({s.scale, s.scale});
        // These entries are written out by hand because "enabled" belongs beside "fields", a place
        // Comp does not fill.
        hint["components"] = Json::array({
            Json{{"type", "SpriteRenderer"},
                 {"enabled", false},
                 {"fields", {{"sprite", L.shapeAtlas + "#" + HintRegion(s)}, {"sortingOrder", HINT_ORDER}}}},
            Comp("Hint", {{"relatedTargert", name}}),
        });
        // The grab point is in root units and the parent's scale applies to it, so the ring lands
        // where the character's own marker will be once placed.
        Json ring = Node("Ring", c->grab);
        ring["components"] = Json::array({
            Json{{"type", "SpriteRenderer"},
                 {"enabled", false},
                 {"fields", {{"sprite", "Atlases/LevelFx#grab"}, {"sortingOrder", HINT_ORDER + 1}}}},
            Comp("ImgActivator"),
        });
        hint["children"] = Json::array({ring});
        hintPaths.push_back("Hints/Hint_" + name);
        children.push_back(std::move(hint));
    }
    hints["children"] = std::move(children);
    return hints;
}

// What the earlier steps of the bake made available, gathered once by BakeLevels and the same for
// each level.
struct Extras {
    bool scenery = false;            ///< the scenery atlas exists
    std::string winSound, loseSound; ///< resource paths, empty when the clip is not baked
};

// Turns a finished layout into the level's JSON tree. Nodes refer to each other by name or path,
// so a renamed node must also be renamed in the fields that mention it. It also writes the data
// assets, through CharacterNode.
Json LevelJson(BakeContext& ctx, const LevelLayout& L, const Variant& var, const Extras& ex) {
    const LevelSource& lv = *L.src;
    const bool multi = L.chars.size() > 1;
    Json charNames = Json::array();
    for (const CharLayout& c : L.chars) charNames.push_back(c.src->name);

    Json onWin = Json::array({Call("LevelSound", "LevelSound", "PlayWinSound")});
    // Winning also puts away the tutorial hand, which exists on these levels alone.
    if (L.tutorial) onWin.push_back(Call(".", "Level", "DisableTutorialAnim"));
    // nothing in code opens the lose screen: every level's lose handling ends in LoseGameInit
    Json onLose = Json::array({Call("LevelSound", "LevelSound", "PlayLoseSound"), Call(".", "Level", "LoseGameInit")});

    const bool boyAndGirl = HasBoyAndGirl(lv);
    Json endingChecks = Json::array();
    Json endingComps = Json::array();
    if (boyAndGirl) {
        // the girl's defeat loop, then both play a random defeat; its end opens the lose screen
        onLose = Json::array({Call("LevelSound", "LevelSound", "PlayLoseSound")});
        // The lookup is used without testing for a miss, because HasBoyAndGirl has already found
        // both names.
        auto code = [&](const char* name) {
            return std::find_if(L.chars.begin(), L.chars.end(),
                                [&](const CharLayout& c) { return c.src->name == name; })
                ->src->code;
        };
        // Builds the names from the same tables and function that Layout used for its requests, so
        // each one exists in the character's skeleton.
        auto names = [&](const char* who, const auto& list) {
            Json out = Json::array();
            for (const EndingAnim& e : list) out.push_back(EndingAnimName(lv.chapter, code(who), e.suffix));
            return out;
        };
        endingComps.push_back(Comp("RandomWinAnim", {{"boy", BOY},
                                                     {"girl", GIRL},
                                                     {"winAnimationsGirl", names(GIRL, RANDOM_WINS)},
                                                     {"winAnimationsBoy", names(BOY, RANDOM_WINS)}}));
        endingComps.push_back(
            Comp("RandomLoseAnim", {{"boy", BOY},
                                    {"girl", GIRL},
                                    {"loseAnimationsGirl", names(GIRL, RANDOM_LOSES)},
                                    {"loseAnimationsBoy", names(BOY, RANDOM_LOSES)},
                                    {"OnLoseAnimationIsDone", Json::array({Call(".", "Level", "LoseGameInit")})}}));
        // Adds a node that watches the girl's skeleton and makes the given call when the named
        // animation comes up. The nodes are collected here and attached to the root later.
        auto check = [&](const std::string& node, const std::string& anim, Json call) {
            Json n = Node(node);
            n["components"] =
                Json::array({Comp("CustomAnimCheck", {{"skeletonAnimation", GIRL},
                                                      {"targetAnimationName", anim},
                                                      {"onMatchAnimation", Json::array({std::move(call)})}})});
            endingChecks.push_back(std::move(n));
        };
        // the celebration follows the girl's switch to her pose's win form
        const CharLayout& girl =
            *std::find_if(L.chars.begin(), L.chars.end(), [&](const CharLayout& c) { return c.src->name == GIRL; });
        // There is one watcher for each of the girl's poses, not just the winning ones, numbered
        // from WinEnding1. The "-win" ending has to match the one requested in Layout.
        for (size_t i = 0; i < girl.anims.size(); ++i)
            check(fmt::format("WinEnding{}", i + 1), girl.anims[i] + "-win",
                  Call(".", "RandomWinAnim", "PlayRandomWinAnimation"));
        // On these levels onLose no longer opens the lose screen itself. The girl's before-lose
        // animation triggers the random defeat, whose end event calls LoseGameInit.
        check("LoseEnding", BeforeLoseAnim(lv.chapter, code(GIRL)),
              Call(".", "RandomLoseAnim", "PlayRandomLoseAnimation"));
    }

    Json level{{"levelType", var.levelType},
               {"focus", "Focus"},
               {"loseFocus", "LoseFocus"},
               {"charToBePoseCount", static_cast<int>(L.chars.size())},
               {"maxWrongAnswer", 3},
               {"shapeHolderObject", "Shape"},
               {"targetShapeHolderScript", "Shape"},
               {"grabAndMoveScript", "."},
               {"hintManagerScript", "."},
               {"charList", charNames},
               // the placed characters stay to be seen on the win board (their win loops play there)
               {"winLosecharList", Json::array()},
               {"OnWinEvent", onWin},
               {"OnLoseEvent", onLose},
               {"requiredHandTap", 1}};
    // Both names refer to nodes that are added near the end of this function under the same
    // condition.
    if (L.tutorial) {
        level["tutorialHolder"] = "Tutorial";
        level["tutorialTarget"] = "TutorialTarget";
    }
    Json root{{"name", var.resource}};
    Json hintPaths = Json::array();
    // It has to run before the components are built, because it fills hintPaths, which HintManager
    // receives. The node itself is attached further down.
    Json hintsNode = HintsNode(L, hintPaths);
    root["components"] = Json::array({Comp("Level", level), Comp("GrabAndMove", {{"isMultiCharLevel", multi}}),
                                      Comp("HintManager", {{"hints", hintPaths}})});
    for (Json& c : endingComps) root["components"].push_back(std::move(c));
    Json children = Json::array();
    // Without baked scenery the level has neither backdrop nor props, so it does not refer to
    // sprites that are not there.
    if (ex.scenery) {
        Json back = Node("Backdrop");
        back["components"] = Json::array(
            {Comp("SpriteRenderer", {{"sprite", fmt::format("{}#{}", SceneryBackdropAtlas(CurrentScenery(), lv.chapter),
                                                            SCENERY_BACKDROP_REGION)},
                                     {"sortingOrder", -100}})});
        children.push_back(std::move(back));
        // Props are layered in source order, 4 apart, from -50 up to a cap of -10 reached by the
        // eleventh. This keeps them above the backdrop at -100 and the mat at -55 and below the
        // silhouette at 0.
        for (size_t i = 0; i < lv.props.size(); ++i) {
            const LevelProp& p = lv.props[i];
            Json prop = Node(fmt::format("Prop{}_{}", i + 1, p.prop), p.at);
            prop["scale"] = Json::array({p.scale, p.scale});
            prop["components"] =
                Json::array({Comp("SpriteRenderer", {{"sprite", SceneryPropSprite(ctx, lv.chapter, p.prop)},
                                                     {"flipX", p.flip},
                                                     {"sortingOrder", std::min(-10, -50 + static_cast<int>(i) * 4)}})});
            children.push_back(std::move(prop));
        }
    }
    const double zoneH = L.zoneTop - L.zoneBottom;
    // The node sits at the middle of the zone, so the box collider needs no offset.
    Json zone = Node("ChangeZone", {0, (L.zoneTop + L.zoneBottom) / 2});
    zone["tag"] = "ChangeZone";
    zone["layer"] = LAYER_NO_TAP;
    zone["components"] =
        Json::array({Comp("BoxCollider2D", {{"isTrigger", true}, {"size", Json::array({2 * ZONE_HALF_W, zoneH})}})});
    // Relative to the zone's centre: 0.45 above its lower edge is the middle of a mat 0.9 high,
    // which therefore rests on that edge.
    Json mat = Node("Mat", {0, -zoneH / 2 + 0.45});
    mat["scale"] = Json::array({2 * ZONE_HALF_W / 6.0, 0.9 / 1.3});
    mat["components"] =
        Json::array({Comp("SpriteRenderer", {{"sprite", "Atlases/LevelFx#zone"}, {"sortingOrder", -55}})});
    zone["children"] = Json::array({mat});
    children.push_back(std::move(zone));
    children.push_back(ShapeNode(L, multi));
    children.push_back(std::move(hintsNode));
    for (Json& n : endingChecks) children.push_back(std::move(n));
    for (size_t i = 0; i < L.chars.size(); ++i) children.push_back(CharacterNode(ctx, L, L.chars[i], i, var, multi));

    const LevelBox& sb = L.shapeBox;
    // The first point is the centre of the silhouette's box, the second lies 1.2 above the middle
    // of the mat.
    children.push_back(Node("Focus", {(sb.minX + sb.maxX) / 2, (sb.minY + sb.maxY) / 2}));
    children.push_back(Node("LoseFocus", {0, (L.zoneTop + L.zoneBottom) / 2 + 1.2}));
    Json sound = Node("LevelSound");
    Json soundFields = Json::object();
    // A clip that was not baked leaves its field out altogether instead of writing an empty path.
    if (!ex.winSound.empty()) soundFields["winSound"] = ex.winSound;
    if (!ex.loseSound.empty()) soundFields["loseSound"] = ex.loseSound;
    sound["components"] = Json::array({Comp("AudioSource", {{"playOnAwake", false}}), Comp("LevelSound", soundFields)});
    children.push_back(std::move(sound));

    if (L.tutorial) {
        const CharLayout& c = L.chars.front();
        const LevelCharSource& s = *c.src;
        // The hand starts over the first character's grab point at home, and TutorialTarget marks
        // the same point at the settle position. With home (0, -2.5), grab (0, 1.2) and scale 0.5
        // that is (0, -1.9).
        Json holder = Node("Tutorial", {s.home[0] + c.grab[0] * s.scale, s.home[1] + c.grab[1] * s.scale});
        Json hand = Node("Hand");
        hand["components"] = Json::array({Comp("SkeletonAnimation", {{"skeletonData", "Skeletons/Hand"},
                                                                     {"initialAnimation", "anim-Tap"},
                                                                     {"loop", true},
                                                                     {"sortingOrder", 2100}})});
        holder["children"] = Json::array({hand});
        children.push_back(std::move(holder));
        children.push_back(
            Node("TutorialTarget", {s.settle[0] + c.grab[0] * s.scale, s.settle[1] + c.grab[1] * s.scale}));
    }
    root["children"] = std::move(children);
    // These three receive the root by reference after its components and children are in place, so
    // the additions go on top of a complete level. They must come before the root is moved into
    // the result.
    AddLevelEnding(ctx, lv, root);
    AddLevelIntro(ctx, lv, var.dataTag, root);
    AddLevelScripts(ctx, lv, var.resource, var.levelType, root);
    return Json{{"version", 1}, {"root", std::move(root)}};
}

// Shows the solved level: each character in its first winning pose at its settle point. It is
// written from the normal layout, once for each level, and a checking run stops short of drawing
// the picture.
void WriteLevelPreview(BakeContext& ctx, const LevelLayout& L, const Extras& ex) {
    const LevelSource& lv = *L.src;
    std::vector<LevelArt::PreviewProp> props;
    if (ex.scenery)
        for (const LevelProp& p : lv.props) props.push_back({p.prop, p.at[0], p.at[1], p.scale});
    std::vector<LevelArt::PreviewChar> chars;
    for (const CharLayout& c : L.chars) {
        const RigPose& pose = c.rig->FindPose(c.src->win.front(), FieldPath(c.src->field, "win[0]"), lv.file);
        chars.push_back({c.rig, &pose, c.src->settle[0], c.src->settle[1], c.src->scale});
    }
    if (!ctx.checking)
        LevelArt::WritePreview(ctx, fmt::format("Level_Icon/{}.png", lv.level), lv.chapter, props, L.silhouette, chars);
}

/// "Sounds/<name>", checked against what the sound step wrote; an empty name is no clip.
std::string BakedSound(const BakeContext& ctx, const std::string& name, const char* field) {
    if (name.empty()) return "";
    // The file is looked up with its extension, but the returned resource path has none.
    if (!ctx.Has("Sounds/" + name + ".wav"))
        throw BakeError("levels/Chapters.json", field, fmt::format("no baked clip Sounds/{}", name));
    return "Sounds/" + name;
}

/// What the scenery sheets hold: "ch<n>-backdrop" for each chapter with a backdrop, and the prop names. Made by
/// this bake, or by an earlier one when only the levels are baked.
std::set<std::string> SceneryRegions(const BakeContext& ctx) {
    const SceneryData& s = CurrentScenery();
    const std::string props = SceneryPropsAtlas(s) + "#";
    std::set<std::string> out;
    // Keys have the form atlas#region, so cutting off the prefix leaves the prop's bare name.
    for (const auto& [path, size] : ctx.sprites)
        if (path.starts_with(props)) out.insert(path.substr(props.size()));
    // No prop sprite registered in this run means the scenery step did not supply them, and the
    // sheets on disk are consulted instead. It has to be decided before the loop below adds
    // backdrop names to the set.
    const bool earlier = out.empty();
    for (int n = 1; n <= SCENERY_CHAPTERS; ++n)
        if (ctx.sprites.contains(SceneryBackdropAtlas(s, n) + "#" + SCENERY_BACKDROP_REGION) ||
            (earlier && ctx.Has(SceneryBackdropAtlas(s, n) + ".json")))
            out.insert(fmt::format("ch{}-backdrop", n));
    std::error_code ec;
    const auto file = ctx.outDir / (SceneryPropsAtlas(s) + ".json");
    // The error code overload makes an unreadable path count as missing instead of throwing.
    if (earlier && std::filesystem::exists(file, ec)) {
        std::ifstream in(file);
        // Parsing runs with exceptions off, so a damaged file gives a value that is not an object.
        // The next test then adds nothing, and a level that uses a prop fails later with its own
        // message.
        const Json atlas = Json::parse(in, nullptr, false);
        if (atlas.is_object() && atlas.contains("regions") && atlas["regions"].is_object())
            for (const auto& [name, region] : atlas["regions"].items()) out.insert(name);
    }
    return out;
}

} // namespace

// Bakes the whole set of levels. It looks up the hand skeleton, the sound clips and the scenery as
// results already present, so the steps that make them have to run first. The inputs are checked,
// then each level is laid out once and written in its variants, and the chapter prop sheets close
// the run.
void BakeLevels(BakeContext& ctx) {
    std::error_code ec;
    // A missing folder is reported and ends the step without an error, so content without levels
    // can still be baked.
    if (!std::filesystem::exists(ctx.contentDir / "levels", ec)) {
        std::fprintf(stderr, "bake: no content/levels folder; no levels baked\n");
        return;
    }
    const LevelSet set = ReadLevelSources(ctx);
    LevelArt::BakeLevelFx(ctx);
    const bool hand = ctx.Has("Skeletons/Hand.json");
    Extras ex;
    const std::set<std::string> scenery = SceneryRegions(ctx);
    // The first chapter's backdrop decides whether scenery is used at all. Once it is, the loop
    // below demands a backdrop for the chapter of each level.
    ex.scenery = scenery.contains("ch1-backdrop");
    ex.winSound = BakedSound(ctx, set.winSound, "levelSound.win");
    ex.loseSound = BakedSound(ctx, set.loseSound, "levelSound.lose");
    // Checks the whole set before the first level is laid out. It covers the normal sources; the
    // ads sources are not part of this loop.
    if (ex.scenery)
        for (const LevelSource& lv : set.levels) {
            if (!scenery.contains(fmt::format("ch{}-backdrop", lv.chapter)))
                throw BakeError(lv.file, "chapter",
                                fmt::format("the scenery has no backdrop for chapter {}", lv.chapter));
            for (size_t i = 0; i < lv.props.size(); ++i)
                if (!scenery.contains(lv.props[i].prop))
                    throw BakeError(lv.file, fmt::format("props[{}].prop", i),
                                    fmt::format("the scenery has no prop \"{}\"", lv.props[i].prop));
        }

    // Declared outside the loop so that a rig is loaded once for all levels and the pointers held
    // by the layouts stay valid while they are in use.
    std::map<std::string, Rig> rigs;
    // Must come before the first LevelJson, which asks for prop sprites chapter by chapter, just
    // as WriteChapterPropSheets must come after the last one.
    ForgetChapterProps();
    for (const LevelSource& lv : set.levels) {
        const LevelLayout L = Layout(ctx, lv, rigs, hand);
        WriteShapeAtlas(ctx, L);
        const int n = lv.level;
        const Variant normal{fmt::format("Level_{}", n), "Levels/", "", lv.levelType};
        ctx.WriteJson(normal.folder + normal.resource + ".json", LevelJson(ctx, L, normal, ex));
        // The ads variant has its own source, possibly with other winning poses, so it needs a
        // fresh layout and its own silhouette atlas. It is baked right after the normal level of
        // the same number.
        for (const AdsVariantSource& v : set.ads) {
            if (v.level != n) continue;
            const LevelLayout A = Layout(ctx, v.source, rigs, hand, "_Ads");
            WriteShapeAtlas(ctx, A);
            const Variant ads{fmt::format("Level_{}_Ads", n), "Levels/LevelAds/", "_Ads", 1};
            ctx.WriteJson(ads.folder + ads.resource + ".json", LevelJson(ctx, A, ads, ex));
        }
        // Reuses the normal layout and its atlas. The file name, the folder and the data tag
        // differ, and the tag is also what AddLevelIntro is given.
        if (std::find(set.noIntro.begin(), set.noIntro.end(), n) != set.noIntro.end()) {
            const Variant plain{fmt::format("Level_{}_NoIntro", n), "Levels/NonIntro/", "_NoIntro", lv.levelType};
            ctx.WriteJson(plain.folder + plain.resource + ".json", LevelJson(ctx, L, plain, ex));
        }
        WriteLevelPreview(ctx, L, ex);
    }
    WriteChapterPropSheets(ctx);
}

} // namespace figura::bake
