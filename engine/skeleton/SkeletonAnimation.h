#pragma once

#include "engine/core/Component.h"
#include "engine/render/Drawable.h"
#include "engine/render/SortingLayer.h"
#include "engine/skeleton/SkeletonPlayer.h"

#include <string>
#include <string_view>

namespace figura::engine {

template <class T> class ComponentBindings;

/// A skeleton-animated character in the world, drawn at its object's transform and sorted like a sprite
/// (sorting layer, then order). Loads `skeletonData` when it wakes, applies `initialSkin` and plays
/// `initialAnimation` on track 0. Animations advance after the components' updates (SkeletonSystem, or the
/// component's own LateUpdate when the scene has none).
class SkeletonAnimation : public Component, public Drawable {
public:
    // configured
    std::string skeletonData;     ///< resource path ("Skeletons/boy")
    std::string initialSkin;      ///< empty: the default skin
    std::string initialAnimation; ///< empty: setup pose
    bool loop = true;             ///< for the initial animation, and SetAnimation(name)'s default
    float timeScale = 1.0f;
    float defaultMix = -1.0f; ///< seconds; negative keeps the data's default
    Color color{};            ///< skeleton-wide tint
    SortingLayer sortingLayer;
    int sortingOrder = 0;
    SkeletonOutline outline; ///< the outline override; `outline.enabled` toggles it

    /// Null until loaded (or when loading failed). Don't keep the pointers past the frame.
    [[nodiscard]] Skeleton* GetSkeleton() const { return player.skeleton.get(); }
    [[nodiscard]] AnimationState* State() const { return player.state.get(); }
    [[nodiscard]] const SkeletonData* Data() const { return player.skeleton ? &player.skeleton->Data() : nullptr; }
    [[nodiscard]] bool IsValid() const { return player.IsValid(); }

    /// Track 0, as configured looping. Logs a missing animation once; the current one keeps playing.
    TrackEntry* SetAnimation(std::string_view name) { return SetAnimation(0, name, loop); }
    TrackEntry* SetAnimation(int track, std::string_view name, bool loopIt);
    TrackEntry* AddAnimation(int track, std::string_view name, bool loopIt, float delay);
    /// Name on track 0, empty when nothing plays.
    [[nodiscard]] std::string_view CurrentAnimationName() const;
    [[nodiscard]] bool HasAnimation(std::string_view name) const;
    [[nodiscard]] bool HasSkin(std::string_view name) const;
    /// Skin, setup-pose reset of the slots and an immediate zero-time update.
    bool SetSkin(std::string_view name);

    [[nodiscard]] Color Tint() const { return color; }
    void SetTint(Color c) { color = c; }
    void SetAlpha(float a) { color.a = Clamp01(a); }
    [[nodiscard]] bool OutlineEnabled() const { return outline.enabled; }
    void SetOutlineEnabled(bool on) { outline.enabled = on; }
    [[nodiscard]] int SortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int order) { sortingOrder = order; }

    /// Uses data made in code instead of `skeletonData` (tests, tools); safe before or after Awake.
    void Initialize(std::shared_ptr<const SkeletonData> data, std::shared_ptr<const Texture> texture = {},
                    std::vector<RegionUv> regions = {});
    /// Advances and poses by dt seconds (called once per frame by the engine).
    void Advance(float dt);
    /// World-space box of the drawn attachments.
    [[nodiscard]] Rect WorldBounds() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void Draw(RenderDevice& device) override;

    static void RegisterBindings(ComponentBindings<SkeletonAnimation>& b);

private:
    void Configure();

    SkeletonPlayer player;
    long advancedFrame = -1; // guards against a system and LateUpdate both advancing one frame
    bool triedLoad = false;
};

} // namespace figura::engine
