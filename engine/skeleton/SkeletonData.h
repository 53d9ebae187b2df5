#pragma once

#include "engine/core/Math.h"
#include "engine/skeleton/Animation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace figura::engine {

/// Setup transform of one bone, relative to its parent (degrees, counter-clockwise; skeleton units, y up).
struct BoneData {
    std::string name;
    int parent = -1; ///< index of the parent bone; always lower than this bone's index, -1 for the root
    float x = 0.0f, y = 0.0f, rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
    float length = 0.0f; ///< for tools and debug drawing only
};

/// A slot: a place in the draw order bound to a bone, showing at most one attachment.
struct SlotData {
    std::string name;
    int bone = 0;
    Color color{};
    int attachmentName = -1; ///< setup attachment (index into SkeletonData::AttachmentNames()), -1 for none
};

/// One weighted influence of a mesh vertex: a position in the bone's space and its weight.
struct MeshInfluence {
    int bone = 0;
    float x = 0.0f, y = 0.0f, weight = 1.0f;
};

enum class AttachmentKind : uint8_t { Region, Mesh };

/// Something a slot can show. Regions are quads; meshes are triangle lists. Positions are in the slot
/// bone's space, except weighted mesh vertices, which are in each influencing bone's space.
struct AttachmentData {
    std::string name;
    AttachmentKind kind = AttachmentKind::Region;
    int region = -1; ///< index into SkeletonData::RegionNames()
    Color color{};
    /// Region: the four corners in slot-bone space (bottom-left, bottom-right, top-right, top-left).
    Vec2 corners[4]{};
    /// Mesh: texture coordinates (0..1 within the region, v down), one per vertex.
    std::vector<Vec2> uvs;
    std::vector<uint16_t> triangles;
    /// Unweighted mesh: one position per vertex in slot-bone space.
    std::vector<Vec2> vertices;
    /// Weighted mesh: influences of vertex i are influences[influenceStart[i] .. influenceStart[i + 1]).
    std::vector<MeshInfluence> influences;
    std::vector<uint32_t> influenceStart;

    [[nodiscard]] bool Weighted() const { return !influenceStart.empty(); }
    [[nodiscard]] size_t VertexCount() const { return kind == AttachmentKind::Region ? 4 : uvs.size(); }
};

/// A named set of slot -> attachment entries.
struct SkinData {
    struct Entry {
        int slot = 0;
        int name = 0;       ///< attachment name index
        int attachment = 0; ///< index into SkeletonData::Attachments()
    };
    std::string name;
    std::vector<Entry> entries; ///< sorted by (slot, name)

    /// Attachment index for (slot, name), or -1.
    [[nodiscard]] int Find(int slot, int name) const;
};

/// A named event that animations can raise, with default payload.
struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

/// A cross-fade duration between two animations (seconds).
struct MixData {
    int from = 0, to = 0;
    float duration = 0.0f;
};

/// Everything read from one skeleton file; immutable after loading and shared between instances.
class SkeletonData {
public:
    std::string name;      ///< resource path it was loaded from, for log lines
    std::string atlasPath; ///< resource path of the atlas its regions come from (may be empty)
    float defaultMix = 0.0f;

    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::string> attachmentNames;
    std::vector<std::string> regionNames;
    std::vector<AttachmentData> attachments;
    std::vector<SkinData> skins; ///< skins[defaultSkin] is "default" when present
    int defaultSkin = -1;
    std::vector<EventData> events;
    std::vector<Animation> animations;
    std::vector<MixData> mixes;
    Pose setup; ///< the setup pose of bones and slot colours, for sampling and resets

    [[nodiscard]] int FindBone(std::string_view n) const;
    [[nodiscard]] int FindSlot(std::string_view n) const;
    [[nodiscard]] int FindSkin(std::string_view n) const;
    [[nodiscard]] int FindAnimation(std::string_view n) const;
    [[nodiscard]] int FindEvent(std::string_view n) const;
    [[nodiscard]] int FindAttachmentName(std::string_view n) const;
    [[nodiscard]] const engine::Animation* GetAnimation(std::string_view n) const {
        const int i = FindAnimation(n);
        return i < 0 ? nullptr : &animations[static_cast<size_t>(i)];
    }
    [[nodiscard]] bool HasAnimation(std::string_view n) const { return FindAnimation(n) >= 0; }
    [[nodiscard]] bool HasSkin(std::string_view n) const { return FindSkin(n) >= 0; }
    /// Cross-fade from one animation to another: the pair's own mix, else defaultMix.
    [[nodiscard]] float Mix(int from, int to) const;
};

} // namespace figura::engine
