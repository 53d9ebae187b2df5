/*
 * Answers lookups in loaded skeleton data, turning names into indices and pairs into attachments
 * or mix times. A failed index lookup gives -1, a missing mix pair the default duration.
 */
#include "engine/skeleton/SkeletonData.h"

#include <algorithm>

namespace figura::engine {

namespace {

// Scans from the front, so the lowest index wins among equal names.
template <class V> int FindNamed(const V& list, std::string_view n) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == n) return static_cast<int>(i);
    return -1;
}

} // namespace

int SkinData::Find(int slot, int name) const {
    const auto it = std::lower_bound(entries.begin(), entries.end(), std::make_pair(slot, name),
                                     [](const Entry& e, const std::pair<int, int>& k) {
                                         return e.slot != k.first ? e.slot < k.first : e.name < k.second;
                                     });
    // lower_bound gives the first entry not below the key, which may be another one: (2, 5) among
    // (2, 3) and (2, 7) stops at (2, 7) and yields -1.
    return it != entries.end() && it->slot == slot && it->name == name ? it->attachment : -1;
}

int SkeletonData::FindBone(std::string_view n) const { return FindNamed(bones, n); }
int SkeletonData::FindSlot(std::string_view n) const { return FindNamed(slots, n); }
int SkeletonData::FindSkin(std::string_view n) const { return FindNamed(skins, n); }
int SkeletonData::FindAnimation(std::string_view n) const { return FindNamed(animations, n); }
int SkeletonData::FindEvent(std::string_view n) const { return FindNamed(events, n); }

int SkeletonData::FindAttachmentName(std::string_view n) const {
    for (size_t i = 0; i < attachmentNames.size(); ++i)
        if (attachmentNames[i] == n) return static_cast<int>(i);
    return -1;
}

// Pairs have a direction: a mix from 1 to 2 does not serve 2 to 1.
float SkeletonData::Mix(int from, int to) const {
    for (const MixData& m : mixes)
        if (m.from == from && m.to == to) return m.duration;
    return defaultMix;
}

} // namespace figura::engine
