/*
 * Shows a skeleton player inside the user interface, handing its triangles to a UiMesh. Loading,
 * configuring and advancing follow the same path as in SkeletonAnimation: Awake or Initialize,
 * then Configure, then one Advance per frame. Populate differs from a world draw in that it places
 * the skeleton by the rectangle's pivot and includes the alpha of the interface state.
 */
#include "engine/skeleton/SkeletonGraphic.h"

#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/skeleton/SkeletonFieldCodecs.h"
#include "engine/skeleton/SkeletonSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"

namespace figura::engine {

TrackEntry* SkeletonGraphic::SetAnimation(int track, std::string_view name, bool loopIt) {
    // Comes before any use of `player.state`; callers must expect null while no skeleton is
    // loaded.
    if (!player.IsValid()) {
        Log::Warn("Animation not found: {}", name);
        return nullptr;
    }
    return player.state->SetAnimation(track, name, loopIt);
}

TrackEntry* SkeletonGraphic::AddAnimation(int track, std::string_view name, bool loopIt, float delay) {
    if (!player.IsValid()) {
        Log::Warn("Animation not found: {}", name);
        return nullptr;
    }
    return player.state->AddAnimation(track, name, loopIt, delay);
}

std::string_view SkeletonGraphic::CurrentAnimationName() const {
    // Gives an empty name both when there is no state and when track 0 has no entry.
    const TrackEntry* e = player.state ? player.state->Current(0) : nullptr;
    return e ? e->Name() : std::string_view();
}

bool SkeletonGraphic::SetSkin(std::string_view name) {
    if (!player.IsValid()) {
        Log::Warn("Skin not found: {}", name);
        return false;
    }
    return player.SetSkin(name);
}

void SkeletonGraphic::Initialize(std::shared_ptr<const SkeletonData> data, std::shared_ptr<const Texture> texture,
                                 std::vector<RegionUv> regions) {
    // Also set when the data is null, which leaves the graphic without a skeleton rather than
    // letting Awake load one.
    triedLoad = true;
    if (!data) return;
    player.Use(std::move(data), std::move(texture), std::move(regions));
    Configure();
}

// Needs a player that already has its state and skeleton, since both are used unchecked. Callers
// get here only after Use or a successful Load.
void SkeletonGraphic::Configure() {
    if (defaultMix >= 0.0f) player.state->SetDefaultMix(defaultMix);
    player.state->SetTimeScale(timeScale);
    if (!initialSkin.empty()) player.skeleton->SetSkin(initialSkin);
    if (!initialAnimation.empty()) player.state->SetAnimation(0, initialAnimation, loop);
    player.Tick(0.0f);
}

void SkeletonGraphic::Awake() {
    if (triedLoad) return;
    triedLoad = true;
    if (player.Load(GetScene().GetSystem<Assets>(), skeletonData, Owner().Path())) Configure();
}

void SkeletonGraphic::OnEnable() {
    if (auto* sys = GetScene().GetSystem<SkeletonSystem>()) sys->Add(this);
}

void SkeletonGraphic::OnDisable() {
    if (auto* sys = GetScene().GetSystem<SkeletonSystem>()) sys->Remove(this);
}

void SkeletonGraphic::Advance(float dt) {
    const long frame = GetScene().clock.FrameCount();
    if (frame == advancedFrame) return;
    // Stamps the frame, so a further call in it returns early and no time is counted twice.
    advancedFrame = frame;
    if (player.state) player.state->SetTimeScale(timeScale);
    player.Tick(dt);
}

void SkeletonGraphic::LateUpdate() {
    // Steps in only when the scene has no SkeletonSystem.
    if (!GetScene().GetSystem<SkeletonSystem>()) Advance(DeltaTime());
}

void SkeletonGraphic::Populate(UiMesh& mesh, const UiDrawState& state) {
    const RectTransform* rt = state.rect;
    if (!rt || !player.skeleton) return;
    Color c = color * tint;
    // Alphas multiply: 0.5 here under a state alpha of 0.5 draws at 0.25, and at zero nothing is
    // built.
    c.a *= state.alpha;
    if (c.a <= 0.0f) return;
    player.skeleton->SetTint(c);
    const Vec2 size = rt->Size();
    // Read from the right: the skeleton is scaled, its origin is moved to the pivot, and the
    // result is mapped to the screen. A 200 by 100 rectangle with pivot (0.5, 0) puts the origin
    // at (100, 0).
    const Mat23 toScreen =
        rt->LocalToScreen() * Mat23::FromTRS({size.x * rt->pivot.x, size.y * rt->pivot.y}, 0.0f, {scale, scale});
    player.Build(toScreen, outline, rt->PixelsPerUnit());
    // one fan per triangle: the interface mesh takes fans, and a three-corner fan is exactly a triangle
    const auto add = [&](const std::shared_ptr<const Texture>& tex, const SkeletonGeometry& g) {
        // The bound `i + 2` keeps the loop off an incomplete triangle at the end and handles an
        // empty list.
        for (size_t i = 0; i + 2 < g.indices.size(); i += 3) {
            const Vertex tri[3] = {g.vertices[g.indices[i]], g.vertices[g.indices[i + 1]],
                                   g.vertices[g.indices[i + 2]]};
            mesh.AddFan(tex, tri);
        }
    };
    // The outline goes in before the figure, the same order as in SkeletonAnimation::Draw.
    add(player.silhouette, player.outlineGeometry);
    add(player.texture, player.geometry);
}

void SkeletonGraphic::RegisterBindings(ComponentBindings<SkeletonGraphic>& b) {
    // Adds the skeleton's own fields to the bindings of Graphic.
    b.Inherit<Graphic>()
        .Field<&SkeletonGraphic::skeletonData>("skeletonData")
        .Field<&SkeletonGraphic::initialSkin>("initialSkin")
        .Field<&SkeletonGraphic::initialAnimation>("initialAnimation")
        .Field<&SkeletonGraphic::loop>("loop")
        .Field<&SkeletonGraphic::timeScale>("timeScale")
        .Field<&SkeletonGraphic::defaultMix>("defaultMix")
        .Field<&SkeletonGraphic::scale>("scale")
        .Field<&SkeletonGraphic::outline>("outline")
        .Operation<&SkeletonGraphic::SetOutlineEnabled>("SetOutlineEnabled");
}

} // namespace figura::engine
