/*
 * Keeps lists of skeletons and advances them once per Update, the SkeletonAnimation list before
 * the SkeletonGraphic list. The lists do not own their pointers, so a skeleton must be removed
 * before it is destroyed.
 */
#include "engine/skeleton/SkeletonSystem.h"

#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonGraphic.h"

#include <algorithm>

namespace figura::engine {

namespace {

template <class T> void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

} // namespace

void SkeletonSystem::Add(SkeletonAnimation* s) { AddOnce(animations, s); }
void SkeletonSystem::Remove(SkeletonAnimation* s) { std::erase(animations, s); }
void SkeletonSystem::Add(SkeletonGraphic* g) { AddOnce(graphics, g); }
void SkeletonSystem::Remove(SkeletonGraphic* g) { std::erase(graphics, g); }

void SkeletonSystem::Update(Scene& scene, float dt) {
    (void)scene;
    // a complete callback may enable or disable skeletons: walk copies
    const std::vector<SkeletonAnimation*> a = animations;
    // Looking in the live list first skips a skeleton that an earlier callback removed, without
    // touching its pointer.
    for (SkeletonAnimation* s : a)
        if (std::find(animations.begin(), animations.end(), s) != animations.end()) s->Advance(dt);
    // Copied only now, so graphics added during the first loop still advance this frame.
    const std::vector<SkeletonGraphic*> g = graphics;
    for (SkeletonGraphic* s : g)
        if (std::find(graphics.begin(), graphics.end(), s) != graphics.end()) s->Advance(dt);
}

} // namespace figura::engine
