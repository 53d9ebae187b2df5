#pragma once

#include "engine/core/Component.h"
#include "game/flow/PopupBoard.h"

#include <string>
#include <vector>

namespace figura {

namespace engine {
class CanvasGroup;
class Text;
template <class T> class ComponentBindings;
} // namespace engine

class CrossAdsEvent;

/// The screen after a lost level, with replay, level list and a skip paid by a rewarded advertisement.
class LosePopup final : public engine::Component {
public:
    engine::ComponentRef<engine::CanvasGroup> container;
    engine::ObjectRef boardShowLevel;
    engine::ComponentRef<engine::Text> tittle;
    engine::ObjectRef replayButton;
    engine::ObjectRef selectLevelButton;
    engine::ObjectRef skipButton;
    engine::ComponentRef<CrossAdsEvent> crossAds;
    std::vector<std::string> tittleRandoms;

    void OnOpen();
    void OnClose();
    void OnClickReplayLevel();
    void OnClickSelectLevel();
    void OnClickSkipLevel();
    void SkipLevel();

    static void RegisterBindings(engine::ComponentBindings<LosePopup>& b);

private:
    bool Claim();
    bool flowTaken = false;
    PopupTweens tweensOfOpening;
};

} // namespace figura
