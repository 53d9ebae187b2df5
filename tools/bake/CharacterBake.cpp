// Character skeletons: one slot per drawn part on the rig's bones, one atlas per rig shared by every
// skeleton made from it. Every animation keys every bone's rotation and the hip's and head's translation,
// so switching animations never leaves a limb where the previous one put it.
#include "tools/bake/CharacterBake.h"

#include "tools/bake/AtlasPacker.h"
#include "tools/bake/Paint.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <polyclipping/clipper.hpp>

namespace figura::bake {

namespace {

constexpr double CLIP_SCALE = 10000.0; // Clipper works in integers: 0.1 mm of a unit
const Json EASE = Json::array({0.42, 0, 0.58, 1});

std::string AtlasBase(const Rig& rig) { return fmt::format("Skeletons/{}.atlas", rig.name); }

const RigPart* HeadPart(const Rig& rig) {
    for (const RigPart& p : rig.parts)
        if (p.kind == RigPart::Kind::Head) return &p;
    return nullptr;
}

std::string FaceRegion(const RigPart& head, PartArt::Face face) {
    switch (face) {
    case PartArt::Face::Sad: return head.name + "-sad";
    case PartArt::Face::Joy: return head.name + "-joy";
    case PartArt::Face::Smile: break;
    }
    return head.name;
}

/// Region names of a part's pictures: the part, and for a head its sad and joyful faces.
std::vector<std::pair<std::string, PartArt::Face>> PartRegions(const RigPart& p) {
    if (p.kind != RigPart::Kind::Head) return {{p.name, PartArt::Face::Smile}};
    return {{p.name, PartArt::Face::Smile},
            {FaceRegion(p, PartArt::Face::Sad), PartArt::Face::Sad},
            {FaceRegion(p, PartArt::Face::Joy), PartArt::Face::Joy}};
}

std::string SkinRegion(const RigSkin& skin, const std::string& region) { return skin.name + "/" + region; }

} // namespace

void BakeRigAtlas(BakeContext& ctx, const Rig& rig) {
    const std::string base = AtlasBase(rig);
    if (ctx.sprites.contains(base + "#" + rig.parts.front().name)) return;
    AtlasPacker packer;
    for (const RigPart& p : rig.parts)
        for (const auto& [region, face] : PartRegions(p))
            packer.Add(region, ctx.checking ? NewSurface(1, 1) : PartArt::Draw(rig, p, face));
    // a skin only repaints the parts whose colours it changes
    for (const RigSkin& skin : rig.skins) {
        std::vector<std::string> changed;
        const Rig skinned = rig.Skinned(skin, &changed);
        for (const RigPart& p : skinned.parts)
            if (std::find(changed.begin(), changed.end(), p.name) != changed.end())
                for (const auto& [region, face] : PartRegions(p))
                    packer.Add(SkinRegion(skin, region),
                               ctx.checking ? NewSurface(1, 1) : PartArt::Draw(skinned, p, face));
    }
    packer.Write(ctx, base, rig.file);
}

namespace {

Json RegionAttachment(const Rig& rig, const RigPart& p, const std::string& region) {
    const auto size = PartArt::PictureSize(rig, p);
    return Json{{"type", "region"},       {"region", region}, {"x", p.cx},        {"y", p.cy},
                {"rotation", p.rotation}, {"width", size[0]}, {"height", size[1]}};
}

/// One moment of an animation: the bones as in `pose`, plus extra offsets on top.
struct Key {
    double time = 0;
    RigPose pose;
    double sink = 0; ///< the head sinks into the shoulders (a droop without lifting the feet off the ground)
};

/// Adds `degrees` to a bone if the rig has it, mirrored for left-side bones like the pose library.
void Turn(const Rig& rig, RigPose& pose, const std::string& bone, double degrees) {
    if (rig.BoneIndex(bone) < 0) return;
    pose.rotate[bone] += Rig::Mirrored(bone, degrees);
}

RigPose With(const Rig& rig, RigPose pose, std::initializer_list<std::pair<const char*, double>> turns,
             double hipDx = 0, double hipDy = 0) {
    for (const auto& [bone, deg] : turns) Turn(rig, pose, bone, deg);
    pose.hipX += hipDx;
    pose.hipY += hipDy;
    return pose;
}

std::vector<Key> Motion(const Rig& rig, const RigPose& p, AnimRequest::Kind kind) {
    switch (kind) {
    case AnimRequest::Kind::Pose:
        // a slow breath: the chest lifts, the head and arms follow a little behind
        return {{0, p},
                {1.2, With(rig, p, {{"torso", 1.2}, {"head", -2}, {"armR", 2.5}, {"armL", 2.5}}), -0.014},
                {2.4, p}};
    case AnimRequest::Kind::Lose:
        // shakes the head, droops, and is back in the pose when it ends
        return {{0, p},
                {0.1, With(rig, p, {{"head", 10}, {"torso", 4}})},
                {0.22, With(rig, p, {{"head", -10}, {"torso", -4}})},
                {0.34, With(rig, p, {{"head", 8}, {"torso", 3}})},
                {0.46, With(rig, p, {{"head", -6}, {"torso", -2}})},
                {0.62, With(rig, p, {{"head", -4}, {"armR", -8}, {"armL", -8}}), 0.06},
                {0.78, With(rig, p, {{"head", -2}, {"armR", -4}, {"armL", -4}}), 0.035},
                {0.95, p}};
    case AnimRequest::Kind::Win:
        // hops with the arms thrown out, landing back in the pose
        return {
            {0, p},
            {0.2, With(rig, p, {{"armR", 14}, {"armL", 14}, {"head", 5}, {"forearmR", 10}, {"forearmL", 10}}, 0, 0.16)},
            {0.4, p, 0.03},
            {0.6,
             With(rig, p, {{"armR", 14}, {"armL", 14}, {"head", -5}, {"forearmR", 10}, {"forearmL", 10}}, 0, 0.16)},
            {0.8, p}};
    case AnimRequest::Kind::BeforeLose: {
        // slumped: head hung to one side, arms heavy, rocking slowly
        // slumped: the arms fall most of the way, the head hangs to one side, the legs stay as they stand
        RigPose slump = p;
        for (const char* arm : {"armR", "armL", "forearmR", "forearmL"}) {
            if (rig.BoneIndex(arm) < 0) continue;
            const double now = p.rotate.contains(arm) ? p.rotate.at(arm) : 0.0;
            slump.rotate[arm] = now * 0.08 + Rig::Mirrored(arm, arm[0] == 'a' ? 4 : 0);
        }
        slump = With(rig, slump, {{"head", -14}, {"torso", -3}});
        return {{0, slump, 0.06}, {1.1, With(rig, slump, {{"head", -5}, {"torso", -2}}), 0.035}, {2.2, slump, 0.06}};
    }
    case AnimRequest::Kind::Raw: break;
    }
    return {{0, p}, {1.0, p}};
}

Json AnimationJson(const Rig& rig, const std::vector<Key>& keys, const RigPart* head, PartArt::Face face,
                   bool restoreFace) {
    Json bones = Json::object();
    for (const RigBone& b : rig.bones) {
        Json rotate = Json::array();
        for (const Key& k : keys) {
            auto it = k.pose.rotate.find(b.name);
            rotate.push_back(
                {{"time", k.time}, {"value", it == k.pose.rotate.end() ? 0.0 : it->second}, {"curve", EASE}});
        }
        Json timelines{{"rotate", std::move(rotate)}};
        if (b.name == rig.hipBone) {
            Json translate = Json::array();
            for (const Key& k : keys)
                translate.push_back({{"time", k.time}, {"x", k.pose.hipX}, {"y", k.pose.hipY}, {"curve", EASE}});
            timelines["translate"] = std::move(translate);
        } else if (head && b.name == head->bone) {
            Json translate = Json::array();
            for (const Key& k : keys)
                translate.push_back({{"time", k.time}, {"x", 0}, {"y", -k.sink}, {"curve", EASE}});
            timelines["translate"] = std::move(translate);
        }
        bones[b.name] = std::move(timelines);
    }
    Json anim{{"duration", keys.back().time}, {"bones", std::move(bones)}};
    if (head) {
        Json att = Json::array({{{"time", 0}, {"name", FaceRegion(*head, face)}}});
        // a reaction ends on the everyday face, as the pose it returns to
        if (restoreFace) att.push_back({{"time", keys.back().time - 0.15}, {"name", head->name}});
        anim["slots"] = {{head->name, {{"attachment", std::move(att)}}}};
    }
    return anim;
}

PartArt::Face FaceOf(AnimRequest::Kind kind) {
    switch (kind) {
    case AnimRequest::Kind::Lose:
    case AnimRequest::Kind::BeforeLose: return PartArt::Face::Sad;
    case AnimRequest::Kind::Win: return PartArt::Face::Joy;
    default: return PartArt::Face::Smile;
    }
}

ClipperLib::Paths PartPaths(const Rig& rig, const RigPose& pose) {
    const std::vector<Affine> world = rig.Pose(pose);
    ClipperLib::Paths paths;
    for (const RigPart& part : rig.parts) {
        const Affine m = world[static_cast<size_t>(rig.BoneIndex(part.bone))] *
                         Affine::FromTRS(part.cx, part.cy, part.rotation, 1, 1);
        for (const Polygon& poly : PartArt::Outline(rig, part)) {
            ClipperLib::Path path;
            for (const auto& v : poly) {
                const auto w = m.Apply(v[0], v[1]);
                path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(w[0] * CLIP_SCALE)),
                                  static_cast<ClipperLib::cInt>(std::llround(w[1] * CLIP_SCALE)));
            }
            // pieces may come either way round; the union below fills by non-zero winding
            if (!ClipperLib::Orientation(path)) ClipperLib::ReversePath(path);
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

} // namespace

AnimSample SampleAnimation(const Rig& rig, const RigPose& pose, AnimRequest::Kind kind, double time) {
    const std::vector<Key> keys = Motion(rig, pose, kind);
    AnimSample out{keys.front().pose, FaceOf(kind), keys.back().time};
    if (kind == AnimRequest::Kind::Lose && time >= out.duration - 0.15) out.face = PartArt::Face::Smile;
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].time <= time) ++i;
    if (i + 1 >= keys.size()) {
        out.pose = keys.back().pose;
        return out;
    }
    const Key &a = keys[i], &b = keys[i + 1];
    const double t = std::clamp((time - a.time) / (b.time - a.time), 0.0, 1.0);
    out.pose = a.pose;
    for (const auto& [bone, deg] : b.pose.rotate) {
        auto it = a.pose.rotate.find(bone);
        const double from = it == a.pose.rotate.end() ? 0 : it->second;
        out.pose.rotate[bone] = from + (deg - from) * t;
    }
    out.pose.hipX = a.pose.hipX + (b.pose.hipX - a.pose.hipX) * t;
    out.pose.hipY = a.pose.hipY + (b.pose.hipY - a.pose.hipY) * t;
    return out;
}

std::vector<Polygon> PoseSilhouette(const Rig& rig, const RigPose& pose, double grow) {
    ClipperLib::Clipper clip;
    clip.AddPaths(PartPaths(rig, pose), ClipperLib::ptSubject, true);
    ClipperLib::Paths merged;
    clip.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero, ClipperLib::pftNonZero);

    // the ink is stroked on the outline's middle, so half of it lies outside the fill
    const double delta = (rig.outlineWidth / 2 + grow) * CLIP_SCALE;
    ClipperLib::ClipperOffset offset(2.0, 0.004 * CLIP_SCALE);
    offset.AddPaths(merged, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::PolyTree tree;
    offset.Execute(tree, delta);

    // gaps enclosed by the body (a hand on the hip) are filled: a silhouette is judged by its outer shape
    std::vector<Polygon> out;
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        if (node->IsHole()) continue;
        ClipperLib::Path path;
        // within a pixel of the drawing, far fewer corners for the colliders built from it
        ClipperLib::CleanPolygon(node->Contour, path, 0.002 * CLIP_SCALE);
        if (path.size() < 3) continue;
        if (!ClipperLib::Orientation(path)) ClipperLib::ReversePath(path);
        Polygon poly;
        poly.reserve(path.size());
        for (const auto& p : path) poly.push_back({p.X / CLIP_SCALE, p.Y / CLIP_SCALE});
        out.push_back(std::move(poly));
    }
    return out;
}

PoseBox PoseBounds(const Rig& rig, const RigPose& pose) {
    // the outline's extreme points grown by half the ink: the silhouette's box without its union
    PoseBox box{1e9, 1e9, -1e9, -1e9};
    for (const ClipperLib::Path& path : PartPaths(rig, pose))
        for (const ClipperLib::IntPoint& p : path) {
            box.minX = std::min(box.minX, p.X / CLIP_SCALE);
            box.minY = std::min(box.minY, p.Y / CLIP_SCALE);
            box.maxX = std::max(box.maxX, p.X / CLIP_SCALE);
            box.maxY = std::max(box.maxY, p.Y / CLIP_SCALE);
        }
    if (box.minX > box.maxX) return {};
    const double ink = rig.outlineWidth / 2;
    return {box.minX - ink, box.minY - ink, box.maxX + ink, box.maxY + ink};
}

std::string BakeSkeleton(BakeContext& ctx, const Rig& rig, const std::string& resource,
                         const std::vector<AnimRequest>& anims) {
    const std::string path = "Skeletons/" + resource;
    Json animations = Json::object();
    const RigPart* head = HeadPart(rig);
    for (size_t i = 0; i < anims.size(); ++i) {
        const AnimRequest& a = anims[i];
        auto pose = rig.poses.find(a.pose);
        if (pose == rig.poses.end())
            throw BakeError(rig.file, FieldPath("poses", a.pose),
                            fmt::format("{} animation \"{}\" asks for pose \"{}\", which neither characters/Poses.json "
                                        "nor this character has",
                                        path, a.name, a.pose));
        if (a.name.empty()) throw BakeError(rig.file, "", fmt::format("{}: an animation without a name", path));
        if (animations.contains(a.name))
            throw BakeError(rig.file, "", fmt::format("{}: animation \"{}\" asked for twice", path, a.name));
        // the sampled curves check nothing and are thrown away while checking
        animations[a.name] = ctx.checking ? Json::object()
                                          : AnimationJson(rig, Motion(rig, pose->second, a.kind), head, FaceOf(a.kind),
                                                          a.kind == AnimRequest::Kind::Lose);
    }
    for (const auto& [name, anim] : rig.animations) {
        if (animations.contains(name)) continue; // a level's own request wins
        std::vector<Key> keys;
        for (const RigAnimation::Key& k : anim.keys) keys.push_back({k.time, rig.poses.at(k.pose), 0});
        if (keys.size() == 1) keys.push_back({keys.front().time + 1.0, keys.front().pose, 0});
        animations[name] = ctx.checking ? Json::object() : AnimationJson(rig, keys, head, PartArt::Face::Smile, false);
    }

    BakeRigAtlas(ctx, rig);
    if (ctx.checking) { // the rest only lays out what the check pass would throw away
        ctx.WriteJson(path + ".json", Json::object(), true);
        return path;
    }

    Json bones = Json::array();
    for (const RigBone& b : rig.bones) {
        Json j{{"name", b.name}, {"x", b.x}, {"y", b.y}, {"rotation", b.rotation}};
        if (!b.parent.empty()) j["parent"] = b.parent;
        bones.push_back(std::move(j));
    }
    Json slots = Json::array();
    Json skin = Json::object();
    for (const RigPart& p : rig.parts) {
        slots.push_back({{"name", p.name}, {"bone", p.bone}, {"attachment", p.name}});
        Json atts = Json::object();
        for (const auto& [region, face] : PartRegions(p)) atts[region] = RegionAttachment(rig, p, region);
        skin[p.name] = std::move(atts);
    }
    Json skins{{"default", std::move(skin)}, {"skin-none", Json::object()}};
    for (const RigSkin& s : rig.skins) {
        std::vector<std::string> changed;
        // sized from the skinned figure: a skin's hat may reach past the hair it replaces
        const Rig skinned = rig.Skinned(s, &changed);
        Json entries = Json::object();
        for (const RigPart& p : skinned.parts) {
            if (std::find(changed.begin(), changed.end(), p.name) == changed.end()) continue;
            Json atts = Json::object();
            for (const auto& [region, face] : PartRegions(p))
                atts[region] = RegionAttachment(skinned, p, SkinRegion(s, region));
            entries[p.name] = std::move(atts);
        }
        skins["skin-" + s.name] = std::move(entries);
    }
    Json root{{"version", 1},
              {"atlas", AtlasBase(rig)},
              {"defaultMix", 0.1},
              {"bones", std::move(bones)},
              {"slots", std::move(slots)},
              {"skins", std::move(skins)},
              {"animations", std::move(animations)}};
    ctx.WriteJson(path + ".json", root, true); // read on every level change: no layout to parse
    return path;
}

} // namespace figura::bake
