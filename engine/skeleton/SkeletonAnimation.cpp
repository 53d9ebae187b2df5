/*
 * Places a skeleton player in the scene as a component that loads, animates and draws it. Data
 * arrives through Awake or Initialize, and both lead to Configure, which applies the configured
 * values. After that Advance moves the animation at most once per frame, driven by LateUpdate when
 * the scene has no SkeletonSystem. Draw rebuilds the triangles from the current pose and submits
 * them with the component's sort key.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include "engine/assets/Assets.h"
#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/skeleton/SkeletonFieldCodecs.h"
#include "engine/skeleton/SkeletonSystem.h"

#include <algorithm>

namespace figura::engine {

TrackEntry* SkeletonAnimation::SetAnimation(int track, std::string_view name, bool loopIt) {
    // Until a skeleton is loaded, every name is reported as not found, and the caller gets null
    // instead of a track entry.
    if (!player.IsValid()) {
        Log::Warn("Animation not found: {}", name);
        return nullptr;
    }
    return player.state->SetAnimation(track, name, loopIt);
}

TrackEntry* SkeletonAnimation::AddAnimation(int track, std::string_view name, bool loopIt, float delay) {
    if (!player.IsValid()) {
        Log::Warn("Animation not found: {}", name);
        return nullptr;
    }
    return player.state->AddAnimation(track, name, loopIt, delay);
}

std::string_view SkeletonAnimation::CurrentAnimationName() const {
    const TrackEntry* e = player.state ? player.state->Current(0) : nullptr;
    return e ? e->Name() : std::string_view();
}

bool SkeletonAnimation::HasAnimation(std::string_view name) const { return Data() && Data()->HasAnimation(name); }

bool SkeletonAnimation::HasSkin(std::string_view name) const { return Data() && Data()->HasSkin(name); }

bool SkeletonAnimation::SetSkin(std::string_view name) {
    if (!player.IsValid()) {
        Log::Warn("Skin not found: {}", name);
        return false;
    }
    return player.SetSkin(name);
}

void SkeletonAnimation::Initialize(std::shared_ptr<const SkeletonData> data, std::shared_ptr<const Texture> texture,
                                   std::vector<RegionUv> regions) {
    // Set before the null check, so even a call with null data keeps a later Awake from loading
    // `skeletonData`.
    triedLoad = true;
    if (!data) return;
    player.Use(std::move(data), std::move(texture), std::move(regions));
    Configure();
}

void SkeletonAnimation::Configure() {
    // Zero counts as a real setting and replaces the data's default; only a negative value leaves
    // it alone.
    if (defaultMix >= 0.0f) player.state->SetDefaultMix(defaultMix);
    player.state->SetTimeScale(timeScale);
    if (!initialSkin.empty()) player.skeleton->SetSkin(initialSkin);
    if (!initialAnimation.empty()) player.state->SetAnimation(0, initialAnimation, loop);
    // Runs after skin and animation are set, so the update sees both while no time passes.
    player.Tick(0.0f);
}

void SkeletonAnimation::Awake() {
    if (triedLoad) return;
    // Marked before loading, so a failed load is not tried again by another Awake.
    triedLoad = true;
    if (player.Load(GetScene().GetSystem<Assets>(), skeletonData, Owner().Path())) Configure();
}

void SkeletonAnimation::OnEnable() {
    if (auto* sys = GetScene().GetSystem<SkeletonSystem>()) sys->Add(this);
}

void SkeletonAnimation::OnDisable() {
    if (auto* sys = GetScene().GetSystem<SkeletonSystem>()) sys->Remove(this);
}

void SkeletonAnimation::Advance(float dt) {
    const long frame = GetScene().clock.FrameCount();
    // A second call in the same frame is dropped together with its dt: two calls with 0.016
    // advance by 0.016, not 0.032.
    if (frame == advancedFrame) return;
    advancedFrame = frame;
    // Copied on each advance so that changes to the field take effect. A time scale set directly
    // on the state is overwritten here.
    if (player.state) player.state->SetTimeScale(timeScale);
    player.Tick(dt);
}

void SkeletonAnimation::LateUpdate() {
    if (!GetScene().GetSystem<SkeletonSystem>()) Advance(DeltaTime());
}

Rect SkeletonAnimation::WorldBounds() const {
    if (!player.skeleton) return {};
    const Rect r = player.skeleton->Bounds();
    const Mat23& m = GetTransform().LocalToWorld();
    // All four corners are needed, because rotation can make any of them the outermost. A 2 by 1
    // box at the origin, turned 90 degrees counter-clockwise, spans x -1..0 and y 0..2. The result
    // encloses the turned box, so it can be larger than the drawn shape.
    const Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x, r.y + r.h}),
                       m.Apply({r.x + r.w, r.y + r.h})};
    float x0 = c[0].x, x1 = x0, y0 = c[0].y, y1 = y0;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void SkeletonAnimation::Draw(RenderDevice& device) {
    if (!player.skeleton || color.a <= 0.0f) return;
    // The tint is multiplied into the vertex colours, so it has to be set before the triangles are
    // built.
    player.skeleton->SetTint(color);
    player.Build(GetTransform().LocalToWorld(), outline, 1.0f);
    const SortKey key{sortingLayer, sortingOrder};
    // Outline and figure share one sort key, so only the order of submission tells them apart:
    // outline first.
    if (!player.outlineGeometry.vertices.empty())
        device.SubmitWorld(player.silhouette, player.outlineGeometry.vertices, player.outlineGeometry.indices, key);
    if (!player.geometry.vertices.empty())
        device.SubmitWorld(player.texture, player.geometry.vertices, player.geometry.indices, key);
}

void SkeletonAnimation::RegisterBindings(ComponentBindings<SkeletonAnimation>& b) {
    // Skin, animation and mix are read in Configure, so changing those fields later does nothing
    // by itself. Time scale is read on each advance; colour, sorting and outline on each draw.
    b.Field<&SkeletonAnimation::skeletonData>("skeletonData")
        .Field<&SkeletonAnimation::initialSkin>("initialSkin")
        .Field<&SkeletonAnimation::initialAnimation>("initialAnimation")
        .Field<&SkeletonAnimation::loop>("loop")
        .Field<&SkeletonAnimation::timeScale>("timeScale")
        .Field<&SkeletonAnimation::defaultMix>("defaultMix")
        .Field<&SkeletonAnimation::color>("color")
        .Field<&SkeletonAnimation::sortingLayer>("sortingLayer")
        .Field<&SkeletonAnimation::sortingOrder>("sortingOrder")
        .Field<&SkeletonAnimation::outline>("outline") // its width is in world units: a level sets it to its figures
        .Operation<&SkeletonAnimation::SetOutlineEnabled>("SetOutlineEnabled")
        .Operation<&SkeletonAnimation::SetSortingOrder>("SetSortingOrder")
        .Operation<&SkeletonAnimation::SetAlpha>("SetAlpha");
}

} // namespace figura::engine
