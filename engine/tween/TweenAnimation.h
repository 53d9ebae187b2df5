#pragma once

#include "engine/assets/ComponentBindings.h"
#include "engine/assets/EventList.h"
#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"
#include "engine/tween/TweenHandle.h"

#include <cstdint>
#include <string>

namespace figura::engine {

/// What a configured tween animation changes.
enum class TweenAnimationType : uint8_t {
    Move,        ///< world position to endValueV2
    LocalMove,   ///< local position to endValueV2
    Scale,       ///< local scale to endValueV2
    Rotate,      ///< world rotation to endValueFloat degrees (the short way)
    LocalRotate, ///< local rotation to endValueFloat degrees (the short way)
    Fade,        ///< alpha of the target's fadeable component to endValueFloat (see TweenSystem::RegisterFadeTarget)
};

/// A tween configured on an object and driven from event lists or code: several may sit on one object,
/// told apart by `id` ("In", "Out"). The tween is made at start (playing when autoPlay, else waiting), reads
/// its start values when it first plays, and is made again if it was killed and is asked to play.
class TweenAnimation final : public Component {
public:
    TweenAnimationType animationType = TweenAnimationType::Move;
    ObjectRef target;           ///< animated object; none: this component's object
    Vec2 endValueV2{};          ///< Move, LocalMove, Scale
    float endValueFloat = 0.0f; ///< Rotate, LocalRotate (degrees), Fade (alpha 0..1)
    bool isRelative = false;    ///< end value is an offset from the start value
    bool isFrom = false;        ///< plays from the end value back to the value the target had when made
    float duration = 1.0f;      ///< seconds per cycle
    float delay = 0.0f;         ///< seconds
    Ease easeType = DEFAULT_EASE;
    int loops = 1; ///< cycles in all; -1 for ever
    LoopType loopType = LoopType::Restart;
    std::string id; ///< name used by the ...ById operations
    bool autoPlay = true;
    bool autoKill = true; ///< false keeps it restartable after it completes
    EventList onStart;    ///< raised once, when the tween first leaves its delay
    EventList onComplete; ///< raised each time it completes

    void Start() override;
    void OnDestroy() override;

    // bindable operations
    void DOPlay();
    void DOPause();
    void DOTogglePause();
    void DORestart();
    void DORewind();
    void DOComplete();
    void DOKill();
    /// The ...ById forms act on every TweenAnimation of this object whose id matches.
    void DOPlayById(std::string animationId);
    void DOPauseById(std::string animationId);
    void DORestartById(std::string animationId);
    void DORewindById(std::string animationId);
    void DOCompleteById(std::string animationId);
    void DOKillById(std::string animationId);

    /// The running tween (null before start and after it is killed).
    [[nodiscard]] TweenHandle CurrentTween() const { return tween; }
    [[nodiscard]] bool IsPlaying() const { return tween.IsPlaying(); }

    static void RegisterBindings(ComponentBindings<TweenAnimation>& b);

private:
    /// Makes the tween; false when nothing could be made (logged).
    bool Create(bool play);
    template <class F> void ForEachWithId(const std::string& animationId, F&& f);

    TweenHandle tween;
};

} // namespace figura::engine
