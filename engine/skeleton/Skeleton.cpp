/*
 * Turns shared skeleton data into one posed instance, and that instance into boxes and triangles.
 * Setup values or an applied pose fill the local bone transforms and slot colours,
 * UpdateWorldTransforms turns the locals into matrices, and Bounds and BuildGeometry read those
 * matrices through ForEachVertex. A changed local transform therefore shows only after the next
 * UpdateWorldTransforms. Bones and slots are matched to the data by index, so their order and
 * number must stay as the constructor made them.
 */
#include "engine/skeleton/Skeleton.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <limits>

namespace figura::engine {

namespace {

// Same order as AttachmentData::corners, starting at the bottom left. Since v runs down, the
// bottom corners have v = 1.
constexpr Vec2 REGION_UVS[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
constexpr uint16_t REGION_TRIANGLES[6] = {0, 1, 2, 2, 3, 0};

} // namespace

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> d) : data(std::move(d)) {
    FIGURA_ASSERT(data != nullptr, "Skeleton needs data");
    bones.resize(data->bones.size());
    slots.resize(data->slots.size());
    drawOrder.resize(data->slots.size());
    // Needs the three resizes above: the reset writes by index and adds no elements.
    SetToSetupPose();
    UpdateWorldTransforms();
}

std::string_view Skeleton::SkinName() const {
    // The result views a string inside the shared data, so it must not outlive that data.
    if (skin >= 0) return data->skins[static_cast<size_t>(skin)].name;
    return data->defaultSkin >= 0 ? std::string_view(data->skins[static_cast<size_t>(data->defaultSkin)].name)
                                  : std::string_view();
}

bool Skeleton::SetSkin(std::string_view name) {
    const int i = data->FindSkin(name);
    if (i < 0) {
        Log::Warn("Skin not found: {}", name);
        return false;
    }
    SetSkin(i);
    return true;
}

void Skeleton::SetSkin(int skinIndex) {
    // An index out of range falls back to -1: with three skins, 2 is kept and 3 becomes -1.
    skin = skinIndex >= 0 && static_cast<size_t>(skinIndex) < data->skins.size() ? skinIndex : -1;
    // The slots hold attachment indices found through the old skin, so they are looked up again.
    // This also discards slot colours and a draw order changed at run time.
    SetSlotsToSetupPose();
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (size_t i = 0; i < bones.size(); ++i) bones[i].local = data->setup.bones[i];
}

void Skeleton::SetSlotsToSetupPose() {
    for (size_t i = 0; i < slots.size(); ++i) {
        const SlotData& sd = data->slots[i];
        slots[i].color = sd.color;
        slots[i].attachment = sd.attachmentName < 0 ? -1 : FindAttachment(static_cast<int>(i), sd.attachmentName);
        drawOrder[i] = static_cast<int>(i);
    }
}

int Skeleton::FindAttachment(int slot, int attachmentName) const {
    if (skin >= 0) {
        const int a = data->skins[static_cast<size_t>(skin)].Find(slot, attachmentName);
        if (a >= 0) return a;
    }
    // Reached when the current skin lacks the entry. The second test avoids searching the default
    // skin twice.
    if (data->defaultSkin >= 0 && data->defaultSkin != skin)
        return data->skins[static_cast<size_t>(data->defaultSkin)].Find(slot, attachmentName);
    return -1;
}

bool Skeleton::SetAttachment(std::string_view slotName, std::string_view attachmentName) {
    const int s = data->FindSlot(slotName);
    if (s < 0) return false;
    if (attachmentName.empty()) {
        slots[static_cast<size_t>(s)].attachment = -1;
        return true;
    }
    const int n = data->FindAttachmentName(attachmentName);
    const int a = n < 0 ? -1 : FindAttachment(s, n);
    // An unknown attachment leaves the slot showing what it had; only an empty name clears it.
    if (a < 0) return false;
    slots[static_cast<size_t>(s)].attachment = a;
    return true;
}

// The pose needs at least one entry per bone and per slot. Attachments and draw order stay as they
// are.
void Skeleton::ApplyPose(const Pose& pose) {
    for (size_t i = 0; i < bones.size(); ++i) bones[i].local = pose.bones[i];
    for (size_t i = 0; i < slots.size(); ++i) slots[i].color = pose.slotColors[i];
}

void Skeleton::UpdateWorldTransforms() {
    // parents always come before their children, so one forward pass is enough
    for (size_t i = 0; i < bones.size(); ++i) {
        const BonePose& p = bones[i].local;
        const Mat23 local = Mat23::FromTRS({p.x, p.y}, p.rotation, {p.scaleX, p.scaleY});
        const int parent = data->bones[i].parent;
        // The right-hand matrix acts first, taking a point from bone space to parent space and
        // then to skeleton space.
        bones[i].world = parent < 0 ? local : bones[static_cast<size_t>(parent)].world * local;
    }
}

// Calls f once per vertex in ascending index order. BuildGeometry depends on that order, because
// it appends vertices and its triangle indices count on their positions.
template <class F> void Skeleton::ForEachVertex(int slotIndex, const AttachmentData& a, F&& f) const {
    const Mat23& bw = bones[static_cast<size_t>(data->slots[static_cast<size_t>(slotIndex)].bone)].world;
    if (a.kind == AttachmentKind::Region) {
        for (size_t i = 0; i < 4; ++i) f(i, bw.Apply(a.corners[i]));
        return;
    }
    if (!a.Weighted()) {
        for (size_t i = 0; i < a.vertices.size(); ++i) f(i, bw.Apply(a.vertices[i]));
        return;
    }
    // The offsets have one entry more than there are vertices: {0, 2, 3} describes two, the first
    // using influences 0 and 1, the second influence 2.
    const size_t n = a.influenceStart.size() - 1;
    for (size_t i = 0; i < n; ++i) {
        Vec2 p{};
        for (uint32_t k = a.influenceStart[i]; k < a.influenceStart[i + 1]; ++k) {
            const MeshInfluence& inf = a.influences[k];
            // Weights are used as stored, without normalising, so a vertex keeps its place only if
            // they sum to 1.
            p += bones[static_cast<size_t>(inf.bone)].world.Apply({inf.x, inf.y}) * inf.weight;
        }
        f(i, p);
    }
}

Rect Skeleton::Bounds() const {
    // The limits start inside out, so the first vertex replaces all four.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    bool any = false;
    for (size_t s = 0; s < slots.size(); ++s) {
        if (slots[s].attachment < 0) continue;
        ForEachVertex(static_cast<int>(s), data->attachments[static_cast<size_t>(slots[s].attachment)],
                      [&](size_t, Vec2 p) {
                          any = true;
                          minX = std::min(minX, p.x);
                          minY = std::min(minY, p.y);
                          maxX = std::max(maxX, p.x);
                          maxY = std::max(maxY, p.y);
                      });
    }
    return any ? Rect{minX, minY, maxX - minX, maxY - minY} : Rect{};
}

void Skeleton::BuildGeometry(SkeletonGeometry& out, const Mat23& toWorld, std::span<const RegionUv> regions,
                             Color color) const {
    const Color base = tint * color;
    for (const int s : drawOrder) {
        const Slot& slot = slots[static_cast<size_t>(s)];
        if (slot.attachment < 0) continue;
        const AttachmentData& a = data->attachments[static_cast<size_t>(slot.attachment)];
        const Color c = base * slot.color * a.color;
        if (c.a <= 0.0f) continue;
        RegionUv r;
        if (!regions.empty()) {
            // With a region table given, an attachment whose region index is outside it is
            // skipped.
            if (a.region < 0 || static_cast<size_t>(a.region) >= regions.size()) continue;
            r = regions[static_cast<size_t>(a.region)];
            if (!r.valid) continue;
        }
        // A batch continues only while the page stays the same. Pages 0, 0, 1, 0 give three
        // batches, since merging the last with the first would break the draw order.
        if (out.batches.empty() || out.batches.back().page != r.page)
            out.batches.push_back({r.page, static_cast<uint32_t>(out.indices.size()), 0});
        // Triangle indices are local to the attachment. With 12 vertices already stored, a region
        // adds 12, 13, 14, 14, 15, 12.
        const auto first = static_cast<uint32_t>(out.vertices.size());
        const bool region = a.kind == AttachmentKind::Region;
        ForEachVertex(s, a, [&](size_t i, Vec2 p) {
            const Vec2 uv = region ? REGION_UVS[i] : a.uvs[i];
            out.vertices.push_back({toWorld.Apply(p), c, {Lerp(r.u0, r.u1, uv.x), Lerp(r.v0, r.v1, uv.y)}});
        });
        if (region) {
            for (uint16_t t : REGION_TRIANGLES) out.indices.push_back(first + t);
        } else {
            for (uint16_t t : a.triangles) out.indices.push_back(first + t);
        }
        out.batches.back().indexCount = static_cast<uint32_t>(out.indices.size()) - out.batches.back().firstIndex;
    }
}

} // namespace figura::engine
