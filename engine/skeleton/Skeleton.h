#pragma once

#include "engine/core/Math.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonGeometry.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace figura::engine {

/// A bone of a skeleton instance: its local pose and the world matrix computed from it.
struct Bone {
    BonePose local;
    Mat23 world; ///< skeleton space; valid after UpdateWorldTransforms
};

/// A slot of a skeleton instance: colour and the attachment shown (index into the data, -1 for none).
struct Slot {
    Color color{};
    int attachment = -1;
};

/// One posed instance of shared SkeletonData. Cheap to create; per character. Drawing reads it, never
/// changes it. Main thread only.
class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    [[nodiscard]] const SkeletonData& Data() const { return *data; }
    [[nodiscard]] const std::shared_ptr<const SkeletonData>& DataPtr() const { return data; }

    [[nodiscard]] std::vector<Bone>& Bones() { return bones; }
    [[nodiscard]] const std::vector<Bone>& Bones() const { return bones; }
    [[nodiscard]] std::vector<Slot>& Slots() { return slots; }
    [[nodiscard]] const std::vector<Slot>& Slots() const { return slots; }
    /// Slot indices, back to front.
    [[nodiscard]] std::vector<int>& DrawOrder() { return drawOrder; }
    [[nodiscard]] const std::vector<int>& DrawOrder() const { return drawOrder; }

    /// Skeleton-wide colour multiplying every attachment. Default white.
    [[nodiscard]] Color Tint() const { return tint; }
    void SetTint(Color c) { tint = c; }

    /// Current skin index into the data, -1 for the default skin only.
    [[nodiscard]] int SkinIndex() const { return skin; }
    [[nodiscard]] std::string_view SkinName() const;
    /// Sets the skin by name and puts every slot back to its setup attachment (seen through the new skin).
    /// A missing skin logs "Skin not found: " + name once and changes nothing.
    bool SetSkin(std::string_view name);
    void SetSkin(int skinIndex);

    void SetToSetupPose();
    void SetBonesToSetupPose();
    /// Setup colours, attachments and draw order.
    void SetSlotsToSetupPose();

    /// The attachment a slot shows for an attachment name: current skin first, then the default skin; -1.
    [[nodiscard]] int FindAttachment(int slot, int attachmentName) const;
    /// Shows the named attachment in the slot (empty name: nothing). False when no skin has it.
    bool SetAttachment(std::string_view slotName, std::string_view attachmentName);

    /// Copies the continuous part of a pose into the bones and slot colours.
    void ApplyPose(const Pose& pose);

    /// World matrices from the local poses, parents first.
    void UpdateWorldTransforms();

    /// Box around every shown attachment, in skeleton space (after UpdateWorldTransforms). Empty when
    /// nothing is shown.
    [[nodiscard]] Rect Bounds() const;

    /// Appends the triangles of every shown attachment in draw order, positions mapped by `toWorld` and
    /// texture coordinates into `regions` (empty span: coordinates stay 0..1 within each region). Vertex
    /// colour is tint * slot * attachment * `color`.
    void BuildGeometry(SkeletonGeometry& out, const Mat23& toWorld, std::span<const RegionUv> regions,
                       Color color = {}) const;

private:
    template <class F> void ForEachVertex(int slotIndex, const AttachmentData& a, F&& f) const;

    std::shared_ptr<const SkeletonData> data;
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<int> drawOrder;
    Color tint{};
    int skin = -1;
};

} // namespace figura::engine
