/*
 * Drops its object at start, and again after each fade-in request, through the one method
 * MoveObject. FadeInObject starts that drop from the fade's completion, so the picture is set
 * before the fall begins.
 */
#include "game/show/Level_64_Apple.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenSystem.h"
#include "game/show/EndingTweens.h"

namespace figura {

using namespace engine;

void Level_64_Apple::Start() {
    EndingTweens(GetScene());
    MoveObject();
}

void Level_64_Apple::MoveObject() {
    const ComponentRef<Level_64_Apple> self(this);
    // The goal is relative to the present position, so drops add up: from y 3.0 to 1.8, then to
    // 0.6. The callback holds a component reference and does nothing if the component is gone by
    // then.
    MoveInLevel(EndingTweens(GetScene()), Owner(), Owner().transform.Position() + DROP_BY, DROP_SECONDS)
        .SetEase(Ease::Linear)
        .OnComplete([self] {
            if (Level_64_Apple* me = self.Get(); me && !me->onMoveComplete.Empty()) me->onMoveComplete.Invoke();
        });
}

void Level_64_Apple::FadeInObject() {
    GameObject* o = objectToFadeIn.Get();
    SpriteRenderer* s = o ? o->GetComponent<SpriteRenderer>() : nullptr;
    if (!s) {
        Log::Warn("Level_64_Apple on \"{}\": objectToFadeIn has no sprite renderer; it drops unseen", Owner().Name());
        // The drop still runs without a picture, so listeners of onMoveComplete are not left
        // waiting.
        MoveObject();
        return;
    }
    const ComponentRef<Level_64_Apple> self(this);
    FadeSprite(EndingTweens(GetScene()), *s, 1.0f, 0.0f)
        .SetEase(Ease::Linear)
        .SetLink(Owner().Ref())
        .OnComplete([self] {
            if (Level_64_Apple* me = self.Get()) me->MoveObject();
        });
}

void Level_64_Apple::RegisterBindings(ComponentBindings<Level_64_Apple>& b) {
    b.Field<&Level_64_Apple::onMoveComplete>("onMoveComplete")
        .Field<&Level_64_Apple::objectToFadeIn>("objectToFadeIn")
        .Operation<&Level_64_Apple::FadeInObject>("FadeInObject");
}

} // namespace figura
