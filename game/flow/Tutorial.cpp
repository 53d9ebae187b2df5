/*
 * Animates a hand along a line as a repeating hint. One run of RunTutorial is one cycle: nested
 * tween completions play the steps in order and set completeCycle at the end, while the coroutine
 * waits for that flag, rests and starts the next run. The callbacks hold references rather than
 * pointers, because the hand, its sprite or this component may be destroyed between steps.
 */
#include "game/flow/Tutorial.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Scene.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenSystem.h"

namespace figura {

using namespace engine;

std::vector<Vec2> Tutorial::PathArray() const {
    const LineRenderer* line = lineRenderer.Get();
    return line ? line->WorldPoints() : std::vector<Vec2>{};
}

void Tutorial::PlaceHandAtStart() {
    GameObject* h = hand.Get();
    const GameObject* start = startPoint.Get();
    if (h && start) h->transform.SetPosition(start->transform.Position());
    // Alpha 0 keeps the hand unseen until the fade-in of the next cycle.
    if (SpriteRenderer* sprite = handSprite.Get()) sprite->color = Color{1.0f, 1.0f, 1.0f, 0.0f};
}

void Tutorial::Start() { PlaceHandAtStart(); }

void Tutorial::ShowTutorial() { StartRoutine(RunTutorial()); }

void Tutorial::EnableHand() {
    if (GameObject* h = hand.Get()) h->SetActive(true);
    StartRoutine(RunTutorial());
}

void Tutorial::DisableHand() {
    if (GameObject* h = hand.Get()) h->SetActive(false);
}

Routine Tutorial::RunTutorial() {
    // Cleared before any tween starts, or the wait below would pass at once on the value left by
    // the previous cycle.
    completeCycle = false;
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    GameObject* h = hand.Get();
    SpriteRenderer* sprite = handSprite.Get();
    if (!tweens || !h) co_return;
    // Tweens left from an earlier run would pull the hand away from the start position set next.
    tweens->KillTweensOf(h->Ref());
    if (sprite) tweens->KillTweensOf(*sprite);
    PlaceHandAtStart();
    const ObjectRef handRef = h->Ref();
    const ComponentRef<SpriteRenderer> spriteRef(sprite);
    const ComponentRef<Tutorial> self(this);
    const std::vector<Vec2> path = PathArray();
    // Time grows with the point count, not the line's length: 40 points take 2 s.
    const float pathTime = static_cast<float>(path.size()) * 0.05f;
    tweens->Scale(handRef, 1.5f, 0.5f)
        .SetEase(Ease::Linear)
        .OnComplete([tweens, handRef, spriteRef, self, path, pathTime] {
            if (SpriteRenderer* s = spriteRef.Get()) tweens->Fade(*s, 1.0f, 0.5f).SetEase(Ease::Linear);
            tweens->Scale(handRef, 1.0f, 0.5f)
                .SetEase(Ease::Linear)
                .OnComplete([tweens, handRef, spriteRef, self, path, pathTime] {
                    // Both branches end by setting the flag. Without a sprite there is no fade to
                    // wait for, and leaving the flag unset would hold the coroutine forever.
                    auto fadeOut = [tweens, spriteRef, self] {
                        if (SpriteRenderer* s = spriteRef.Get()) {
                            tweens->Fade(*s, 0.0f, 0.25f).SetEase(Ease::Linear).OnComplete([self] {
                                if (Tutorial* t = self.Get()) t->completeCycle = true;
                            });
                        } else if (Tutorial* t = self.Get()) {
                            t->completeCycle = true;
                        }
                    };
                    if (path.empty()) fadeOut();
                    else tweens->Path(handRef, path, pathTime).SetEase(Ease::Linear).OnComplete(fadeOut);
                });
        });
    co_await WaitUntil([this] { return completeCycle; });
    // With 40 points a cycle lasts about 4.5 s: 0.5 growing, 0.5 shrinking while fading in, 2 on
    // the path, 0.25 fading out and 1.25 resting.
    co_await WaitForSeconds(1.25f);
    // A new run reads the line again, so changed points show from the next cycle.
    StartRoutine(RunTutorial());
}

void Tutorial::RegisterBindings(ComponentBindings<Tutorial>& b) {
    b.Field<&Tutorial::hand>("hand")
        .Field<&Tutorial::handSprite>("handSprite")
        .Field<&Tutorial::startPoint>("startPoint")
        .Field<&Tutorial::dots>("dots")
        .Field<&Tutorial::lineRenderer>("lineRenderer")
        .State<&Tutorial::completeCycle>("completeCycle")
        .Operation<&Tutorial::ShowTutorial>("ShowTutorial")
        .Operation<&Tutorial::EnableHand>("EnableHand")
        .Operation<&Tutorial::DisableHand>("DisableHand");
}

} // namespace figura
