/*
 * Builds the tween that carries a character home and ties the freezing of input and the
 * silhouette's flags to its life. Holds are counted on the controller, so overlapping move-backs
 * share them and a flag resets only when the last holder lets go. The tween's callbacks share one
 * state object, which lives as long as they do.
 */
#include "game/puzzle/MoveBack.h"

// Each move-back remembers which holds it has taken, so a release at the release point, the completion and a
// kill can follow each other in any order and still let each hold go exactly once.

#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/puzzle/TargetShape.h"

#include <memory>

namespace figura {

using namespace engine;

namespace {

struct Held {
    ComponentRef<GrabAndMove> grab;
    ComponentRef<TargetShape> shape;
    uint8_t held = HOLD_NONE;
    TweenHandle own;
};

// Bits already held are masked out, so a repeated take does not count twice. Judging and rejection
// also need a live silhouette; input does not.
void Take(Held& h, uint8_t what) {
    GrabAndMove* g = h.grab.Get();
    TargetShape* s = h.shape.Get();
    if (!g) return;
    what = static_cast<uint8_t>(what & ~h.held);
    if (what & HOLD_INPUT) {
        ++g->moveBackHolds.input;
        g->isScriptFreeze = true;
        h.held |= HOLD_INPUT;
    }
    if (!s) return;
    if (what & HOLD_JUDGING) {
        ++g->moveBackHolds.judging;
        s->isEnabled = false;
        h.held |= HOLD_JUDGING;
    }
    if (what & HOLD_REJECTION) {
        ++g->moveBackHolds.rejection;
        s->isMoveBackTweenRunning = true;
        h.held |= HOLD_REJECTION;
    }
}

// Only bits still held are let go, which makes repeated calls harmless. With two move-backs
// holding input, the first release takes the count from 2 to 1 and input stays frozen; the second
// reaches 0 and frees it.
void Release(Held& h, uint8_t what) {
    what = static_cast<uint8_t>(what & h.held);
    h.held = static_cast<uint8_t>(h.held & ~what);
    GrabAndMove* g = h.grab.Get();
    if (!g || what == HOLD_NONE) return;
    TargetShape* s = h.shape.Get();
    MoveBackHolds& holds = g->moveBackHolds;
    if ((what & HOLD_INPUT) && --holds.input <= 0) {
        holds.input = 0;
        g->isScriptFreeze = false;
    }
    if ((what & HOLD_JUDGING) && --holds.judging <= 0) {
        holds.judging = 0;
        if (s) s->isEnabled = true;
    }
    if ((what & HOLD_REJECTION) && --holds.rejection <= 0) {
        holds.rejection = 0;
        if (s) s->isMoveBackTweenRunning = false;
    }
}

} // namespace

TweenHandle StartMoveBack(GrabAndMove& grab, TargetShape* shape, MoveBackOptions o) {
    auto* tweens = grab.GetScene().GetSystem<TweenSystem>();
    if (!tweens) return {};
    // With no target, the caller gets a placeholder: no hold is taken and onComplete is not
    // attached.
    if (!o.who) return tweens->Placeholder();

    auto h = std::make_shared<Held>();
    h->grab = ComponentRef<GrabAndMove>(&grab);
    h->shape = ComponentRef<TargetShape>(shape);
    TweenHandle t = tweens->Move(o.who, o.home, GrabAndMove::MOVE_BACK_SECONDS).SetEase(Ease::OutCubic);
    if (o.from) t.SetFrom(*o.from);
    if (o.delay > 0.0f) t.SetDelay(o.delay);
    if (o.link) t.SetLink(o.link);
    h->own = t;
    Take(*h, o.holdNow);
    if (o.holdOnStart != HOLD_NONE) t.OnStart([h, what = o.holdOnStart] { Take(*h, what); });
    // Gives input back early: with inputBackAt at 0.8, the first update at or past 80 percent
    // releases it, and later updates find nothing left to release.
    if ((h->held | o.holdOnStart) & HOLD_INPUT && o.inputBackAt < 1.0f)
        t.OnUpdate([h, at = o.inputBackAt] {
            if (h->own.ElapsedPercentage() >= at) Release(*h, HOLD_INPUT);
        });
    if (o.onComplete) t.OnComplete(std::move(o.onComplete));
    // after the final completion and on a kill alike
    t.OnKill([h] {
        Release(*h, HOLD_INPUT | HOLD_JUDGING | HOLD_REJECTION);
        h->own = {};
    });
    return t;
}

} // namespace figura
