#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <memory>

namespace figura {

namespace engine {
class Button;
class Image;
class Sprite;
class Text;
template <class T> class ComponentBindings;
} // namespace engine

class Data;

/// How a level button looks, from the progress when it is filled.
enum class LevelCellLook {
    Won,        ///< below the frontier, or won as an advertisement-unlocked level
    WonLast,    ///< the last level with every level won: won plate, white number
    Next,       ///< the frontier: the level to play next
    AdUnlocked, ///< beyond the frontier, unlocked by a rewarded advertisement (drawn as Next)
    Locked,     ///< beyond the frontier: tapping asks for a rewarded advertisement
};

/// One level button of a row: shows level `ID` in its state and starts it, or unlocks it through a rewarded
/// advertisement, when tapped. Every sprite and object is configured on the row template.
class LevelCellView final : public engine::Component {
public:
    /// Level number shown (1-based).
    int32_t ID = 0;
    /// The button's root; hidden for numbers above the level count.
    engine::ObjectRef container;
    engine::ComponentRef<engine::Text> itemLevelIdText;
    engine::ComponentRef<engine::Image> bgImage;
    engine::ComponentRef<engine::Image> levelPreImg;
    std::shared_ptr<const engine::Sprite> spritePass;
    std::shared_ptr<const engine::Sprite> spritePlaying;
    std::shared_ptr<const engine::Sprite> spriteNotPass;
    engine::ObjectRef spriteLevelPass;
    engine::ObjectRef spriteLevelLockShadow;
    engine::ObjectRef objQuestion;
    engine::ObjectRef objAdsIcon;
    engine::ComponentRef<engine::Button> button;

    /// The look a level gets from the frontier `biggest`, the win-all flag and the level's two keys.
    [[nodiscard]] static LevelCellLook LookFor(int32_t id, int32_t biggest, bool winAll, bool unlockedByAds,
                                               bool winStatus);

    /// Shows level `idCell` (the record is not read); `data` may be null.
    void SetData(const Data* data, int32_t idCell);
    void OnLevelButtonClick();
    /// Starts level `ID`.
    void PlayLevel();
    /// Marks `levelID` as unlocked by an advertisement (keys written and saved) and starts it.
    void SetLevelUnlockedByAds(int32_t levelID);
    void SetLatestUnlockedLevelByAds(int32_t levelID);
    [[nodiscard]] int32_t GetLatestUnlockedLevelByAds() const;
    [[nodiscard]] bool GetLevelWinStatus(int32_t levelID) const;
    void SetLevelSlotPreImg(int32_t levelID);
    /// The look applied by the last SetData or unlock.
    [[nodiscard]] LevelCellLook Look() const { return look; }
    /// The preview picture waits for a later frame's decode (the list fills it in).
    [[nodiscard]] bool PreviewPending() const { return previewPending; }

    /// Starts level `id` from the list: effect, interstitial request, load, list closed, HUD and music.
    static void StartLevel(int32_t id);
    /// The reward of an advertisement unlock of `levelID`; `view` (may be null) is the button that asked,
    /// redrawn only while it still shows that level.
    static void GrantUnlock(int32_t levelID, LevelCellView* view);

    static void RegisterBindings(engine::ComponentBindings<LevelCellView>& b);

private:
    void ApplyLook(LevelCellLook l);
    LevelCellLook look = LevelCellLook::Locked;
    bool previewPending = false;
};

} // namespace figura
