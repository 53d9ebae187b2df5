/*
 * Turns a character's JSON file into a checked Rig and computes where its bones stand in a pose.
 * LoadRig reads the sections in order of need: palette, bones, face, parts, poses, skins,
 * animations, since later ones refer to earlier ones by name. Poses are merged from a shared
 * library and the character's own list, then shifted vertically using Rig::Pose and the outlines
 * from PartArt. Because names are checked during loading, later code can index bones without
 * testing. Rig::Skinned derives a recoloured copy and leaves the loaded rig as it is.
 */
#include "tools/bake/Rig.h"

#include "tools/bake/PartArt.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace figura::bake {

namespace {

// Shared by the characters that do not switch it off; RigNames leaves this file out because it
// holds no character.
constexpr const char* POSE_LIBRARY = "characters/Poses.json";

const std::map<std::string, RigPart::Kind, std::less<>> PART_KINDS{
    {"capsule", RigPart::Kind::Capsule},     {"ellipse", RigPart::Kind::Ellipse},
    {"roundrect", RigPart::Kind::RoundRect}, {"head", RigPart::Kind::Head},
    {"trapezoid", RigPart::Kind::Trapezoid}, {"glove", RigPart::Kind::Glove},
};

// Joins the source reader, which reports errors against one file, with that file's palette. The
// palette must be filled before Color can resolve names. The code after a Fail call counts on it
// not returning.
struct RigReader {
    SourceReader src;
    std::map<std::string, Rgba, std::less<>> palette;

    // A palette name is tried first; other values go to the source reader as a literal colour.
    Rgba Color(const Json& v, const std::string& field) const {
        if (v.is_string())
            if (auto it = palette.find(v.get<std::string>()); it != palette.end()) return it->second;
        const auto c = src.Color(v, field);
        return {c[0], c[1], c[2], c[3]};
    }

    std::array<double, 2> Pair(const Json& obj, const std::string& key, const std::string& where,
                               std::array<double, 2> def) const {
        // Just an absent key gives the default. A key that is present with the wrong form is an
        // error.
        if (!obj.contains(key)) return def;
        const Json& v = obj[key];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            src.Fail(FieldPath(where, key), "expected [x, y]");
        return {v[0].get<double>(), v[1].get<double>()};
    }

    std::vector<std::string> Details(const Json& d, const std::string& dat) const {
        if (!d.is_array()) src.Fail(dat, "expected a list of details");
        std::vector<std::string> out;
        for (size_t k = 0; k < d.size(); ++k) {
            const std::string kat = fmt::format("{}[{}]", dat, k);
            if (!d[k].is_string()) src.Fail(kat, "expected a text");
            const std::string name = d[k].get<std::string>();
            // Order and repeats in the list are kept as written; only the names are checked.
            if (std::find(std::begin(RigPart::DETAILS), std::end(RigPart::DETAILS), name) == std::end(RigPart::DETAILS))
                src.Fail(kat,
                         fmt::format("unknown detail \"{}\" (known: {})", name, fmt::join(RigPart::DETAILS, ", ")));
            out.push_back(name);
        }
        return out;
    }

    std::string Hair(const Json& f, const std::string& where, const std::string& def) const {
        const std::string hair = src.String(f, "hair", where, def);
        // The default goes through this test too, so a caller must pass one that is in HAIRS.
        if (std::find(std::begin(RigFace::HAIRS), std::end(RigFace::HAIRS), hair) == std::end(RigFace::HAIRS))
            src.Fail(FieldPath(where, "hair"),
                     fmt::format("unknown hair \"{}\" (known: {})", hair, fmt::join(RigFace::HAIRS, ", ")));
        return hair;
    }

    /// A skin's face: the figure's own with its hair, hat colour, glasses or mustache changed.
    void SkinFace(const Json& f, const std::string& where, RigSkin& skin) const {
        static const std::set<std::string, std::less<>> keys = {"hair", "hatColor", "glasses", "mustache"};
        if (!f.is_object() || f.empty()) src.Fail(where, "expected {hair, hatColor, glasses, mustache}");
        for (auto it = f.begin(); it != f.end(); ++it)
            if (!keys.contains(it.key())) src.Fail(FieldPath(where, it.key()), "not a face key a skin may change");
        // Set even when the values equal the figure's own; Skinned then counts the head as
        // changed.
        skin.hasFace = true;
        // skin.face arrives as a copy of the figure's face, so a key left out keeps the figure's
        // value. This is why LoadRig reads the face before the skins.
        skin.face.hair = Hair(f, where, skin.face.hair);
        if (f.contains("hatColor")) skin.face.hatColor = Color(f["hatColor"], FieldPath(where, "hatColor"));
        skin.face.glasses = f.value("glasses", skin.face.glasses);
        skin.face.mustache = f.value("mustache", skin.face.mustache);
    }

    /// A skin's patterns: {part name: [details]} replacing those parts' details.
    void SkinDetails(const Json& d, const std::string& where, const Rig& rig, RigSkin& skin) const {
        // An empty object is refused, but an empty list for a part is accepted and strips that
        // part of its details.
        if (!d.is_object() || d.empty()) src.Fail(where, "expected {part name: [details]}");
        for (const auto& [part, list] : d.items()) {
            // named capture: clang 14 cannot capture a structured binding
            if (std::none_of(rig.parts.begin(), rig.parts.end(),
                             [&key = part](const RigPart& p) { return p.name == key; }))
                src.Fail(FieldPath(where, part), fmt::format("no part \"{}\" on this character", part));
            skin.details[part] = Details(list, FieldPath(where, part));
        }
    }

    // Adds to `out` and replaces a pose of the same name as a whole, without merging its fields.
    // Bone names are not checked here; LoadRig does that once both sources are in.
    void Poses(const Json& list, const std::string& where, std::map<std::string, RigPose, std::less<>>& out) const {
        if (!list.is_object()) src.Fail(where, "expected an object of poses by name");
        for (const auto& [name, p] : list.items()) {
            const std::string at = FieldPath(where, name);
            RigPose pose;
            if (p.contains("rotate")) {
                if (!p["rotate"].is_object()) src.Fail(FieldPath(at, "rotate"), "expected {bone: degrees}");
                for (const auto& [bone, deg] : p["rotate"].items()) {
                    if (!deg.is_number()) src.Fail(FieldPath(FieldPath(at, "rotate"), bone), "expected degrees");
                    // The sign is settled here, once: the stored angle is already mirrored, and
                    // Rig::Pose adds it unchanged.
                    pose.rotate[bone] = Rig::Mirrored(bone, deg.get<double>());
                }
            }
            const auto hip = Pair(p, "hip", at, {0, 0});
            pose.hipX = hip[0];
            pose.hipY = hip[1];
            pose.lift = src.Number(p, "lift", at, 0);
            out[name] = std::move(pose);
        }
    }
};

/// Lowest drawn point of a pose (ink included), root space.
double LowestPoint(const Rig& rig, const RigPose& pose) {
    const std::vector<Affine> world = rig.Pose(pose);
    double low = 1e9;
    for (const RigPart& part : rig.parts) {
        // Read from right to left: the part turns about its own centre, moves to its place on the
        // bone, then follows the bone. The index needs no test because LoadRig refuses a part
        // whose bone is missing.
        const Affine m = world[static_cast<size_t>(rig.BoneIndex(part.bone))] *
                         Affine::FromTRS(part.cx, part.cy, part.rotation, 1, 1);
        for (const Polygon& poly : PartArt::Outline(rig, part))
            for (const auto& v : poly) low = std::min(low, m.Apply(v[0], v[1])[1]);
    }
    // Ink straddles the outline, so half its width reaches below the lowest outline point.
    return low - rig.outlineWidth / 2;
}

} // namespace

// The first two values are the image of the x axis, the next two that of the y axis, then the
// shift. At 90 degrees and scale 1 they are 0, 1, -1, 0, so (1, 0) goes to (0, 1):
// counter-clockwise with y up.
Affine Affine::FromTRS(double x, double y, double degrees, double sx, double sy) {
    const double r = degrees * std::numbers::pi / 180.0;
    const double cs = std::cos(r), sn = std::sin(r);
    return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
}

// The right-hand transform acts first, then this one. Swapping the operands gives a different
// result, hence parent * local in Rig::Pose.
Affine Affine::operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

std::array<double, 2> Affine::Apply(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }

// Lets a pose give both sides the same angle: 30 on a bone ending in 'L' becomes -30, on other
// bones it stays 30. The empty test guards back(), which is undefined on an empty string.
double Rig::Mirrored(const std::string& bone, double degrees) {
    return !bone.empty() && bone.back() == 'L' ? -degrees : degrees;
}

// Gives -1 for an unknown name, which LoadRig uses to find duplicates and bad references and
// Rig::Pose to recognise the root.
int Rig::BoneIndex(const std::string& n) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return static_cast<int>(i);
    return -1;
}

// Works on a copy. `changed` may be null; otherwise the names of parts whose look differs are
// appended to it, without clearing it first.
Rig Rig::Skinned(const RigSkin& skin, std::vector<std::string>* changed) const {
    Rig out = *this;
    // Reports true when the skin lists the name, even if the colour is the same. An empty name
    // marks a colour not taken from the palette, which a skin's palette leaves alone.
    auto swap = [&](const std::string& name, Rgba& c) {
        auto it = skin.palette.find(name);
        if (name.empty() || it == skin.palette.end()) return false;
        c = it->second;
        return true;
    };
    // The face must be replaced before the hair is swapped: skin.face carries the figure's own
    // hair colour and would otherwise overwrite the skin's.
    if (skin.hasFace) out.face = skin.face;
    const bool hair = swap(hairColorName, out.face.hairColor) || skin.hasFace;
    for (RigPart& p : out.parts) {
        bool differs = swap(p.fillName, p.fill);
        // The call stands left of || on purpose: with `differs` first, a changed fill would skip
        // the swap and leave the accent in its old colour.
        differs = swap(p.accentName, p.accent) || differs;
        if (auto d = skin.details.find(p.name); d != skin.details.end()) {
            p.details = d->second;
            differs = true;
        }
        if (p.kind == RigPart::Kind::Head) differs = differs || hair;
        if (differs && changed) changed->push_back(p.name);
    }
    return out;
}

std::vector<Affine> Rig::Pose(const RigPose& pose) const {
    std::vector<Affine> world(bones.size());
    // One pass is enough because LoadRig makes parents precede their children, so world[p] is
    // ready when a child needs it.
    for (size_t i = 0; i < bones.size(); ++i) {
        const RigBone& b = bones[i];
        double rot = b.rotation, x = b.x, y = b.y;
        // Pose angles add to the bone's rest rotation and do not replace it. A bone the pose does
        // not mention keeps its rest angle.
        if (auto it = pose.rotate.find(b.name); it != pose.rotate.end()) rot += it->second;
        // The hip offset is in the parent's space. The pose's lift is not read here; LoadRig has
        // added it to hipY if the poses are grounded.
        if (b.name == hipBone) {
            x += pose.hipX;
            y += pose.hipY;
        }
        const Affine local = Affine::FromTRS(x, y, rot, 1, 1);
        const int p = BoneIndex(b.parent);
        world[i] = p < 0 ? local : world[static_cast<size_t>(p)] * local;
    }
    return world;
}

// The result refers into this rig's own map, so it must not outlive the rig. `field` and
// `sourceFile` tell the error where the pose was asked for.
const RigPose& Rig::FindPose(const std::string& poseName, const std::string& field,
                             const std::string& sourceFile) const {
    auto it = poses.find(poseName);
    if (it == poses.end())
        throw BakeError(sourceFile, field, fmt::format("character \"{}\" has no pose \"{}\"", name, poseName));
    return it->second;
}

std::vector<std::string> RigNames(const BakeContext& ctx) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code given, a missing folder yields an empty list and no exception.
    for (const auto& e : std::filesystem::directory_iterator(ctx.contentDir / "characters", ec)) {
        if (e.path().extension() != ".json") continue;
        const std::string stem = e.path().stem().string();
        if (stem != "Poses") out.push_back(stem);
    }
    // Directory order is unspecified; sorting makes the result the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

Rig LoadRig(const BakeContext& ctx, const std::string& name) {
    const std::string file = fmt::format("characters/{}.json", name);
    const Json root = ctx.ReadJson(file);
    RigReader r{SourceReader(file), {}};
    r.src.RequireVersion(root);

    Rig rig;
    rig.file = file;
    rig.name = r.src.String(root, "name", "");
    if (rig.name != name) r.src.Fail("name", fmt::format("expected \"{}\" (the file's name)", name));
    rig.pixelsPerUnit = r.src.Number(root, "pixelsPerUnit", "", 160);
    if (rig.pixelsPerUnit < 20 || rig.pixelsPerUnit > 600) r.src.Fail("pixelsPerUnit", "expected 20..600");
    rig.outlineWidth = r.src.Number(root, "outlineWidth", "", 0.035);
    if (root.contains("palette")) {
        if (!root["palette"].is_object()) r.src.Fail("palette", "expected {name: colour}");
        for (const auto& [k, v] : root["palette"].items()) {
            // Uses the plain colour reader, so a palette entry cannot be defined through another
            // entry.
            const auto c = r.src.Color(v, FieldPath("palette", k));
            r.palette[k] = {c[0], c[1], c[2], c[3]};
        }
    }
    if (root.contains("outline")) rig.outline = r.Color(root["outline"], "outline");

    const Json& bones = r.src.Require(root, "bones", "");
    if (!bones.is_array() || bones.empty()) r.src.Fail("bones", "expected a list of bones");
    for (size_t i = 0; i < bones.size(); ++i) {
        const std::string at = fmt::format("bones[{}]", i);
        RigBone b;
        b.name = r.src.String(bones[i], "name", at);
        b.parent = r.src.String(bones[i], "parent", at, "");
        b.x = r.src.Number(bones[i], "x", at, 0);
        b.y = r.src.Number(bones[i], "y", at, 0);
        b.rotation = r.src.Number(bones[i], "rotation", at, 0);
        if (rig.BoneIndex(b.name) >= 0) r.src.Fail(at, fmt::format("bone \"{}\" twice", b.name));
        if (i == 0 && !b.parent.empty()) r.src.Fail(at, "the first bone is the root and has no parent");
        // Demanding a parent that was already read rules out cycles and gives Rig::Pose the order
        // it relies on.
        if (i > 0 && rig.BoneIndex(b.parent) < 0)
            r.src.Fail(FieldPath(at, "parent"), fmt::format("\"{}\" is not a bone listed before", b.parent));
        rig.bones.push_back(std::move(b));
    }
    rig.hipBone = r.src.String(root, "hipBone", "", "hip");

    if (root.contains("face")) {
        const Json& f = root["face"];
        rig.face.hair = r.Hair(f, "face", "short");
        if (f.contains("hatColor")) rig.face.hatColor = r.Color(f["hatColor"], "face.hatColor");
        rig.face.mustache = f.value("mustache", false);
        rig.face.lashes = f.value("lashes", false);
        if (f.contains("hairColor")) {
            rig.face.hairColor = r.Color(f["hairColor"], "face.hairColor");
            // The name is kept beside the colour so that Skinned can recolour the hair. For a
            // literal colour hairColorName is not set here.
            if (f["hairColor"].is_string() && r.palette.contains(f["hairColor"].get<std::string>()))
                rig.hairColorName = f["hairColor"].get<std::string>();
        }
        if (f.contains("eyeColor")) rig.face.eyeColor = r.Color(f["eyeColor"], "face.eyeColor");
        if (f.contains("cheekColor")) rig.face.cheekColor = r.Color(f["cheekColor"], "face.cheekColor");
        rig.face.glasses = f.value("glasses", false);
    }

    const Json& parts = r.src.Require(root, "parts", "");
    if (!parts.is_array() || parts.empty()) r.src.Fail("parts", "expected a list of parts");
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string at = fmt::format("parts[{}]", i);
        RigPart p;
        p.name = r.src.String(parts[i], "name", at);
        p.bone = r.src.String(parts[i], "bone", at);
        if (rig.BoneIndex(p.bone) < 0) r.src.Fail(FieldPath(at, "bone"), fmt::format("no bone \"{}\"", p.bone));
        const std::string kind = r.src.String(parts[i], "shape", at, "capsule");
        auto k = PART_KINDS.find(kind);
        if (k == PART_KINDS.end()) r.src.Fail(FieldPath(at, "shape"), fmt::format("unknown shape \"{}\"", kind));
        p.kind = k->second;
        const auto c = r.Pair(parts[i], "at", at, {0, 0});
        const auto s = r.Pair(parts[i], "size", at, {0, 0});
        p.cx = c[0];
        p.cy = c[1];
        p.w = s[0];
        p.h = s[1];
        // The bounds themselves are excluded. A missing size defaults to 0 by 0 and so fails here
        // as well.
        if (!(p.w > 0.01 && p.h > 0.01 && p.w < 5 && p.h < 5))
            r.src.Fail(FieldPath(at, "size"), "expected 0.01..5 units");
        p.rotation = r.src.Number(parts[i], "rotation", at, 0);
        // Without topWidth the top is as wide as the part.
        p.topW = r.src.Number(parts[i], "topWidth", at, p.w);
        p.fill = r.Color(r.src.Require(parts[i], "color", at), FieldPath(at, "color"));
        p.accent =
            parts[i].contains("accent") ? r.Color(parts[i]["accent"], FieldPath(at, "accent")) : p.fill.Darker(0.8);
        // Gives the name if the field is text found in the palette, otherwise an empty string,
        // which Skinned takes as a colour it must not swap.
        auto paletteName = [&](const char* key) {
            const Json* v = parts[i].contains(key) ? &parts[i][key] : nullptr;
            return v && v->is_string() && r.palette.contains(v->get<std::string>()) ? v->get<std::string>()
                                                                                    : std::string();
        };
        p.fillName = paletteName("color");
        p.accentName = paletteName("accent");
        if (parts[i].contains("details")) p.details = r.Details(parts[i]["details"], FieldPath(at, "details"));
        // Skins address parts by name, and Skinned reports them by name, so a repeated one would
        // be ambiguous.
        for (const RigPart& q : rig.parts)
            if (q.name == p.name) r.src.Fail(at, fmt::format("part \"{}\" twice", p.name));
        rig.parts.push_back(std::move(p));
    }

    rig.usesPoseLibrary = root.value("usePoseLibrary", true);
    if (rig.usesPoseLibrary) {
        const Json lib = ctx.ReadJson(POSE_LIBRARY);
        // A reader of its own, so errors name the library file. Its palette stays empty as poses
        // hold no colours.
        RigReader lr{SourceReader(POSE_LIBRARY), {}};
        lr.src.RequireVersion(lib);
        lr.Poses(lr.src.Require(lib, "poses", ""), "poses", rig.poses);
    }
    // Read after the library so that the character's own pose wins over a library pose of the same
    // name.
    if (root.contains("poses")) r.Poses(root["poses"], "poses", rig.poses);
    // Covers library poses too: one that turns a bone this character lacks fails, unless the
    // character replaces that pose or turns the library off.
    for (const auto& [poseName, pose] : rig.poses)
        for (const auto& [bone, deg] : pose.rotate)
            if (rig.BoneIndex(bone) < 0)
                r.src.Fail(fmt::format("poses.{}.rotate.{}", poseName, bone), "no such bone on this character");
    // each figure has its own proportions, so each pose is set on the ground per figure
    rig.groundPoses = root.value("groundPoses", true);
    // Needs the bones, parts and outline width read above. If the lowest inked point is at -0.3
    // and lift is 0.1, hipY grows by 0.1 + 0.3 = 0.4, which puts that point at 0.1 when the hip
    // carries the whole figure upright.
    if (rig.groundPoses)
        for (auto& [poseName, pose] : rig.poses) pose.hipY += pose.lift - LowestPoint(rig, pose);
    if (root.contains("skins")) {
        const Json& skins = root["skins"];
        if (!skins.is_object()) r.src.Fail("skins", "expected {name: {palette name: colour}}");
        for (const auto& [skinName, colours] : skins.items()) {
            const std::string at = FieldPath("skins", skinName);
            if (skinName.empty() || skinName == "none") r.src.Fail(at, "a skin needs a name other than \"none\"");
            if (!colours.is_object() || colours.empty()) r.src.Fail(at, "expected {palette name: colour}");
            // Starts with no colour changes and a copy of the figure's face, which SkinFace then
            // edits.
            RigSkin skin{skinName, {}, false, rig.face, {}};
            for (const auto& [key, v] : colours.items()) {
                // "face" and "details" are taken as sections before the palette is consulted, so a
                // palette colour with either name cannot be changed by a skin.
                if (key == "face") {
                    r.SkinFace(v, FieldPath(at, key), skin);
                    continue;
                }
                if (key == "details") {
                    r.SkinDetails(v, FieldPath(at, key), rig, skin);
                    continue;
                }
                if (!r.palette.contains(key))
                    r.src.Fail(FieldPath(at, key), fmt::format("\"{}\" is not in the palette", key));
                // A skin's colour has to be a literal; unlike a part's colour, it is not looked up
                // in the palette.
                const auto c = r.src.Color(v, FieldPath(at, key));
                skin.palette[key] = {c[0], c[1], c[2], c[3]};
            }
            rig.skins.push_back(std::move(skin));
        }
    }
    if (root.contains("animations")) {
        const Json& anims = root["animations"];
        if (!anims.is_object()) r.src.Fail("animations", "expected {name: {\"keys\": [...]}}");
        for (const auto& [animName, a] : anims.items()) {
            const std::string at = FieldPath("animations", animName);
            const Json& keys = r.src.Require(a, "keys", at);
            if (!keys.is_array() || keys.empty()) r.src.Fail(FieldPath(at, "keys"), "expected a list of {time, pose}");
            RigAnimation anim;
            for (size_t i = 0; i < keys.size(); ++i) {
                const std::string kat = fmt::format("{}.keys[{}]", at, i);
                RigAnimation::Key k{r.src.Number(keys[i], "time", kat), r.src.String(keys[i], "pose", kat)};
                // Equal times are refused as well: 0, 0.5, 0.5 fails at the third key.
                if (!anim.keys.empty() && k.time <= anim.keys.back().time)
                    r.src.Fail(FieldPath(kat, "time"), "times must grow from key to key");
                if (k.time < 0) r.src.Fail(FieldPath(kat, "time"), "expected a time >= 0");
                // Works because both pose sources are loaded by now, so keys may name library
                // poses and the character's own alike.
                if (!rig.poses.contains(k.pose))
                    r.src.Fail(FieldPath(kat, "pose"), fmt::format("no pose \"{}\"", k.pose));
                anim.keys.push_back(std::move(k));
            }
            rig.animations[animName] = std::move(anim);
        }
    }
    return rig;
}

} // namespace figura::bake
