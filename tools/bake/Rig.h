#pragma once

#include "tools/bake/BakeContext.h"
#include "tools/bake/UiPainter.h"

#include <map>
#include <string>
#include <vector>

namespace figura::bake {

/// 2D affine transform, the engine's convention: world = parent * T(x, y) R(degrees) S(sx, sy).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0; ///< x' = a x + c y + tx, y' = b x + d y + ty

    static Affine FromTRS(double x, double y, double degrees, double sx, double sy);
    [[nodiscard]] Affine operator*(const Affine& o) const;
    [[nodiscard]] std::array<double, 2> Apply(double x, double y) const;
};

struct RigBone {
    std::string name;
    std::string parent; ///< empty for the root
    double x = 0, y = 0, rotation = 0;
};

/// One drawn body part: a shape on a bone, its box in the bone's space (skeleton units, y up).
struct RigPart {
    enum class Kind { Capsule, Ellipse, RoundRect, Head, Trapezoid, Glove };
    std::string name;
    std::string bone;
    Kind kind = Kind::Capsule;
    double cx = 0, cy = 0;   ///< centre in the bone's space
    double w = 0.1, h = 0.1; ///< size in skeleton units
    double rotation = 0;     ///< degrees, in the bone's space
    double topW = 0;         ///< trapezoid: width at the top (the bottom is w)
    Rgba fill;
    Rgba accent;                      ///< second colour (collar, sole, glove cuff)
    std::vector<std::string> details; ///< drawn inside the shape in the accent colour: one of RigPart::DETAILS
    std::string fillName, accentName; ///< palette names the colours came from (empty: written as a colour)

    static constexpr const char* DETAILS[] = {"collar", "vneck", "sole",  "belt",   "buttons", "stripe",
                                              "cuff",   "tie",   "badge", "pocket", "hem",     "laces"};
};

/// The face and hair a head part is drawn with.
struct RigFace {
    std::string hair = "short"; ///< one of RigFace::HAIRS
    Rgba hairColor;
    Rgba eyeColor{0.15, 0.1, 0.08, 1};
    Rgba cheekColor{0.96, 0.55, 0.5, 1};
    Rgba hatColor{0.16, 0.22, 0.42, 1}; ///< "cap" and "police"
    bool glasses = false;
    bool mustache = false; ///< drawn in the hair colour
    bool lashes = false;

    static constexpr const char* HAIRS[] = {"short", "spiky",    "pigtails", "curly", "cap",
                                            "long",  "ponytail", "bun",      "bald",  "police"};
};

/// A pose: rotation offsets per bone (degrees, added to the setup) and a hip shift. Angles of bones whose
/// name ends in "L" are mirrored when read, so a positive angle always turns a limb away from the body.
/// A pose of a rig that stands on the ground is lifted or lowered so its lowest drawn point touches y = 0,
/// then raised by `lift` (leaps).
struct RigPose {
    std::map<std::string, double> rotate;
    double hipX = 0, hipY = 0;
    double lift = 0;
};

/// An animation a rig carries itself (the tutorial hand's tap): poses at times, eased between.
struct RigAnimation {
    struct Key {
        double time = 0;
        std::string pose;
    };
    std::vector<Key> keys;
};

/// A shop skin (skeleton skin "skin-" + name): palette colours replaced, and optionally the face's hair, hat,
/// glasses or mustache and the details of some parts, so a skin can carry an accessory or a pattern.
struct RigSkin {
    std::string name;
    std::map<std::string, Rgba, std::less<>> palette;
    bool hasFace = false;
    RigFace face; ///< the whole face worn with the skin, when hasFace
    std::map<std::string, std::vector<std::string>, std::less<>> details; ///< part name -> its details instead
};

/// A character (or the tutorial hand) read from content/characters/<Name>.json.
struct Rig {
    std::string name;
    std::string file; ///< source path relative to content/, for errors
    double pixelsPerUnit = 160;
    double outlineWidth = 0.035; ///< skeleton units
    Rgba outline{0.17, 0.12, 0.09, 1};
    std::vector<RigBone> bones; ///< parents first
    std::vector<RigPart> parts; ///< draw order, back to front
    RigFace face;
    std::string hipBone = "hip";
    bool usesPoseLibrary = true;
    bool groundPoses = true; ///< false for rigs that do not stand (the tutorial hand)
    std::map<std::string, RigPose, std::less<>> poses;
    std::map<std::string, RigAnimation, std::less<>> animations; ///< baked into every skeleton of the rig
    std::vector<RigSkin> skins;
    std::string hairColorName;

    [[nodiscard]] int BoneIndex(const std::string& name) const;
    /// This rig drawn in a skin's colours; `changed` gets the names of the parts that look different.
    [[nodiscard]] Rig Skinned(const RigSkin& skin, std::vector<std::string>* changed = nullptr) const;
    /// World transforms of every bone (index = bones order) in a pose; the skeleton's root at (0, 0).
    [[nodiscard]] std::vector<Affine> Pose(const RigPose& pose) const;
    [[nodiscard]] const RigPose& FindPose(const std::string& poseName, const std::string& field,
                                          const std::string& sourceFile) const;
    /// Signed offset for a bone: mirrored for left-side bones.
    [[nodiscard]] static double Mirrored(const std::string& bone, double degrees);
};

/// Reads content/characters/<name>.json, merging the shared pose library content/characters/Poses.json.
Rig LoadRig(const BakeContext& ctx, const std::string& name);
/// Every character source name in content/characters (without ".json"), sorted; the pose library excluded.
std::vector<std::string> RigNames(const BakeContext& ctx);

} // namespace figura::bake
