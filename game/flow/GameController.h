#pragma once

#include "engine/core/Component.h"
#include "game/flow/GameState.h"

#include <string>
#include <string_view>

namespace figura {

namespace engine {
class Canvas;
template <class T> class ComponentBindings;
} // namespace engine

class CameraSizeSetter;
class Level;

/// Owns the choice of the level being played: loads a level resource by number in its three variants,
/// destroys the previous one, advances the stored progress on a win or skip, picks the level a replay goes
/// back to, runs the rewarded flows for skipping and hints, and turns a level's win or loss into the win or
/// lose screen. Everything else reads it through `instance`.
class GameController final : public engine::Component {
public:
    static inline GameController* instance = nullptr; ///< non-owning; the scene owns the component

    static constexpr std::string_view LevelPath = "Levels/Level_";

    State currentState = State::UI;
    /// The level component of the loaded level resource; none when nothing is loaded.
    engine::ComponentRef<Level> currentLevel;
    engine::ObjectRef objectPoolScript;
    /// The instantiated level resource; owned here and destroyed by DestroyLevel.
    engine::ObjectRef currentLevelObject;
    /// Where level resources are instantiated (configured).
    engine::ObjectRef levelParent;
    /// Its width-or-height match is set at start from the screen aspect (configured).
    engine::ComponentRef<engine::Canvas> canvasScaler;
    /// The loaded level is 69: the next one is the last.
    bool playBeforeLastLevel = false;
    int currentLevelID = 1;
    /// The level the last win was counted on (currentLevelID has moved on by then); 0 before any win.
    int wonLevelID = 0;
    bool isWinLastLevel = false;
    engine::ComponentRef<CameraSizeSetter> cameraSizeSetter;
    /// Developer switch: open every level at start-up (configured).
    bool unlockAllLevel = false;
    /// The level is beyond the frontier and was unlocked by a rewarded advertisement in the level list.
    bool isAdUnlockedLevel = false;
    bool retruningFromAdsLevel = false;
    std::string skipLevelPathHolder = "Levels/NonIntro/Level_";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void LoadLevel(int id);
    void LoadLevelAds(int id);
    void LoadLevelSkipIntro(int id);
    void DestroyLevel();
    void NextLevelData();
    void ReloadLevel();
    void ReplayLevel();
    void ReplayLevelAdsWin();
    void ReplayLevelAdsLose();
    void NextLevel();
    void OnSkipLevelButtonClick();
    void WatchHintVideo();
    void SkipNewLevel();
    void DOWin();
    void DOLose();
    void OnClickShopUIBttn();
    [[nodiscard]] float CurrentScreenAspect() const;

    /// The loaded level, or null.
    [[nodiscard]] Level* CurrentLevel() const;

    static void RegisterBindings(engine::ComponentBindings<GameController>& b);

private:
    /// The nine load steps shared by the three variants.
    void LoadResource(const std::string& path, int id);
    /// The level list opened after the last level, with its playlist.
    void OpenLevelListAtTop();
    /// Hands the old level's freed memory back once its objects and uploads are gone.
    engine::Routine ReturnMemoryAfterLevelChange();
    engine::RoutineHandle memoryReturn{};
};

} // namespace figura
