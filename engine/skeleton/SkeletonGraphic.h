#pragma once

#include "engine/skeleton/SkeletonPlayer.h"
#include "engine/ui/Graphic.h"

#include <string>
#include <string_view>

namespace figura::engine {

/// A skeleton inside an interface canvas (logos, the tutorial hand on a screen): its origin sits at the
/// rect's pivot, one skeleton unit is `scale` canvas units, and it draws in screen space with the canvas,
/// in the element's place in the draw order. Graphic::color is its tint.
class SkeletonGraphic : public Graphic {
public:
    // configured
    std::string skeletonData;
    std::string initialSkin;
    std::string initialAnimation;
    bool loop = true;
    float timeScale = 1.0f;
    float defaultMix = -1.0f; ///< negative keeps the data's default
    float scale = 1.0f;       ///< canvas units per skeleton unit
    SkeletonOutline outline;

    [[nodiscard]] Skeleton* GetSkeleton() const { return player.skeleton.get(); }
    [[nodiscard]] AnimationState* State() const { return player.state.get(); }
    [[nodiscard]] bool IsValid() const { return player.IsValid(); }
    TrackEntry* SetAnimation(std::string_view name) { return SetAnimation(0, name, loop); }
    TrackEntry* SetAnimation(int track, std::string_view name, bool loopIt);
    TrackEntry* AddAnimation(int track, std::string_view name, bool loopIt, float delay);
    [[nodiscard]] std::string_view CurrentAnimationName() const;
    bool SetSkin(std::string_view name);
    void SetOutlineEnabled(bool on) { outline.enabled = on; }

    void Initialize(std::shared_ptr<const SkeletonData> data, std::shared_ptr<const Texture> texture = {},
                    std::vector<RegionUv> regions = {});
    void Advance(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void Populate(UiMesh& mesh, const UiDrawState& state) override;

    static void RegisterBindings(ComponentBindings<SkeletonGraphic>& b);

private:
    void Configure();

    SkeletonPlayer player;
    long advancedFrame = -1;
    bool triedLoad = false;
};

} // namespace figura::engine
