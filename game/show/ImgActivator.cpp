/*
 * Watches the parent's sprite and, once that is enabled, enables its own sprite and starts the
 * same pulse on it. Start fetches both sprites and hides its own; Deactivate stops the pulse and
 * the watching.
 */
#include "game/show/ImgActivator.h"

#include "engine/render/SpriteRenderer.h"
#include "game/show/Hint.h"

namespace figura {

using namespace engine;

void ImgActivator::Start() {
    if (GameObject* parent = Owner().Parent()) parentSpriteRenderer = parent->GetComponent<SpriteRenderer>();
    spriteRenderer = GetComponent<SpriteRenderer>();
    if (SpriteRenderer* own = spriteRenderer.Get()) own->SetEnabled(false);
}

void ImgActivator::Update() {
    SpriteRenderer* parent = parentSpriteRenderer.Get();
    SpriteRenderer* own = spriteRenderer.Get();
    if (!parent || !own) return;
    // The own sprite's enabled flag doubles as the mark that the pulse has begun; without that
    // test the fade-in would restart every frame.
    if (parent->Enabled() && !own->Enabled()) {
        own->SetEnabled(true);
        FadeIn();
    }
}

void ImgActivator::FadeIn() {
    if (SpriteRenderer* s = spriteRenderer.Get()) HintPulseFadeIn(*s);
}

void ImgActivator::StartLoopFade() {
    if (SpriteRenderer* s = spriteRenderer.Get()) HintPulseLoop(*s);
}

void ImgActivator::Deactivate() {
    if (SpriteRenderer* s = spriteRenderer.Get()) HintPulseStop(*s);
    SetEnabled(false); // never back with a later frame of its parent
}

} // namespace figura
