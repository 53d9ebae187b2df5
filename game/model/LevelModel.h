#pragma once

#include "engine/core/Component.h"
#include "game/model/LevelType.h"

#include <functional>
#include <vector>

namespace figura {

class GameController;

namespace engine {
class Image;
}
class GrabAndMove;
class TargetShape;

/// The running level as the puzzle, show and select parts see it: its plain values, read through to the
/// level component's own fields, and what they raise about it. The level component implements it.
class LevelModel {
public:
    [[nodiscard]] virtual LevelType Type() const = 0;
    /// Correct placements so far, and the count that wins.
    [[nodiscard]] virtual int PlacedCount() const = 0;
    [[nodiscard]] virtual int NeededCount() const = 0;
    [[nodiscard]] virtual bool IsWon() const = 0;
    [[nodiscard]] virtual bool IsWinSequenceRunning() const = 0;
    [[nodiscard]] virtual const std::vector<engine::ObjectRef>& Characters() const = 0;
    [[nodiscard]] virtual GrabAndMove* Drag() const = 0;
    /// A character is being dragged right now.
    [[nodiscard]] virtual bool IsDragging() const = 0;
    [[nodiscard]] virtual TargetShape* Shape() const = 0;
    /// The component behind the model, for references that outlive a frame.
    [[nodiscard]] virtual engine::Component& LevelComponent() = 0;

    /// A character was placed right.
    virtual void Placed() = 0;
    /// A character was dropped in a wrong place: one life less.
    virtual void Rejected() = 0;
    /// Closes the shown hint, if one is shown.
    virtual void HideShownHint() = 0;
    /// Closes the shown hint that points at `character`.
    virtual void HideHintOf(const engine::ObjectRef& character) = 0;
    /// Switches the tutorial hand off.
    virtual void DisableTutorialAnim() = 0;

    /// The level among `obj` and its ancestors, or null.
    [[nodiscard]] static LevelModel* InParents(const engine::GameObject& obj);
    /// The level the flow has loaded, or null.
    [[nodiscard]] static LevelModel* Running();
    /// The number of the level being played; 0 without a flow.
    [[nodiscard]] static int Number();
    /// The game controller, for the parts that keep a reference to it; empty without one.
    [[nodiscard]] static engine::ComponentRef<engine::Component> Controller();

protected:
    ~LevelModel() = default;
};

/// A reference to a level model that may be gone by the time it is read.
class LevelModelRef {
public:
    LevelModelRef() = default;
    explicit LevelModelRef(LevelModel* m) {
        if (m) ref = &m->LevelComponent();
    }
    [[nodiscard]] LevelModel* Get() const { return dynamic_cast<LevelModel*>(ref.Get()); }

private:
    engine::ComponentRef<engine::Component> ref;
};

/// What the flow offers the parts below it: the game controller's plain values and the screen changes they
/// ask for. The flow installs its one implementation when it registers and when its controllers wake; every
/// call reads the live controllers, so without them the values are empty and the intents do nothing.
class FlowModel {
public:
    /// The game controller, null when there is none.
    [[nodiscard]] virtual GameController* Controller() const = 0;
    [[nodiscard]] virtual engine::Component* ControllerComponent() const = 0;
    [[nodiscard]] virtual int LevelNumber() const = 0;
    /// The level the last win was counted on.
    [[nodiscard]] virtual int WonLevelNumber() const = 0;
    [[nodiscard]] virtual LevelModel* RunningLevel() const = 0;
    [[nodiscard]] virtual engine::GameObject* RunningLevelObject() const = 0;

    /// The level about to be played was opened by a rewarded advertisement in the list.
    virtual void MarkAdUnlockedLevel(bool unlocked) = 0;
    /// From the level list into level `id`.
    virtual void StartLevelFromList(int id) = 0;
    /// The level list opened over the game.
    virtual void ListOpened() = 0;
    /// Fades back to the main menu; `faded` runs under the fade before the menu shows, `shown` after.
    /// False when there is no screen to fade.
    virtual bool ListBackToMain(std::function<bool()> faded, std::function<void()> shown) = 0;
    virtual void FadeInPanel() = 0;
    virtual void FadeOutPanel() = 0;
    /// The screen controller, null when there is none.
    [[nodiscard]] virtual engine::Component* ScreenController() const = 0;
    /// The image that covers the screen during a fade, null without one.
    [[nodiscard]] virtual engine::Image* ScreenFadeImage() const = 0;
    /// Fades the covering image back out, as the end of every screen fade does.
    virtual void EndScreenFade() = 0;
    /// Covers the screen and runs `covered` under it; runs it at once without a screen controller.
    virtual void StartScreenFade(std::function<void()> covered) = 0;
    /// From a level's bonus spot, under the fade: the advertisement variant of level `id`, with the HUD.
    virtual void LoadAdsVariantFromSpot(int id) = 0;

    [[nodiscard]] static FlowModel* Get() { return installed; }
    static void Install(FlowModel* flow) { installed = flow; }

protected:
    ~FlowModel() = default;

private:
    static inline FlowModel* installed = nullptr;
};

} // namespace figura
