#pragma once

#include "engine/core/Component.h"
#include "game/flow/Callback.h"
#include "game/flow/PopupBoard.h"

#include <string>
#include <vector>

namespace figura {

namespace engine {
class CanvasGroup;
class ParticleSystem;
class Text;
template <class T> class ComponentBindings;
} // namespace engine

class CrossAdsEvent;

/// The screen after a won level: the level shrunk onto the board, a random title, a jingle, buttons that
/// pop in one after the other, and the flows of next, replay and level list. One flow per opening: the
/// first tap on any of its buttons wins until the next OnOpen.
class WinPopup final : public engine::Component {
public:
    engine::ComponentRef<engine::CanvasGroup> container;
    engine::ObjectRef boardShowLevel;
    engine::ComponentRef<engine::Text> tittle;
    std::vector<engine::ComponentRef<engine::ParticleSystem>> fxWin;
    engine::ObjectRef replayButton;
    engine::ObjectRef selectLevelButton;
    engine::ObjectRef nextButton;
    engine::ObjectRef winSkinButton;
    engine::ComponentRef<CrossAdsEvent> crossAds;
    std::vector<std::string> tittleRandoms;

    void OnOpen();
    void OnClose();
    void OnClickNextLevel();
    void OnClickReplayLevel();
    void OnClickSelectLevel();

    static void RegisterBindings(engine::ComponentBindings<WinPopup>& b);

private:
    /// Starts the fade unless a flow of this opening already runs.
    bool Claim();
    bool flowTaken = false;
    PopupTweens tweensOfOpening;
};

} // namespace figura
