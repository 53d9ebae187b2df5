/*
 * Pulses a hint picture's alpha with tweens and retires the hint when it is closed or its
 * character has settled. Activate enables the sprite and starts a fade to the peak, whose
 * completion starts the endless loop; Deactivate kills those tweens, hides the sprite and passes
 * the stop on to child pictures. Initialize has to run before Activate, because it fetches the
 * sprite renderer without which the other methods change no picture.
 */
#include "game/show/Hint.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenSystem.h"
#include "game/show/ImgActivator.h"

namespace figura {

using namespace engine;

namespace {
/// The engine's vector equality: closer than this squared distance counts as the same point.
constexpr float SAME_POINT_SQR = 9.99999944e-11f;
} // namespace

void HintPulseLoop(SpriteRenderer& sprite) {
    auto* tweens = sprite.GetScene().GetSystem<TweenSystem>();
    if (!tweens) return;
    // The loop swings between the sprite's alpha at this moment and 0, so it has to start at the
    // peak: from 0.65 the first 0.5 s leg reaches 0 and the next returns to 0.65.
    tweens->Fade(sprite, 0.0f, Hint::HALF_PULSE).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
}

void HintPulseFadeIn(SpriteRenderer& sprite) {
    sprite.SetAlpha(0.0f);
    auto* tweens = sprite.GetScene().GetSystem<TweenSystem>();
    if (!tweens) return;
    ComponentRef<SpriteRenderer> ref(&sprite);
    tweens->Fade(sprite, Hint::PEAK_ALPHA, Hint::HALF_PULSE).SetEase(Ease::InOutSine).OnComplete([ref] {
        if (SpriteRenderer* s = ref.Get()) HintPulseLoop(*s);
    });
}

void HintPulseStop(SpriteRenderer& sprite) {
    // Killing by sprite catches whichever stage is running, fade-in or loop, so no tween handle
    // has to be stored.
    if (auto* tweens = sprite.GetScene().GetSystem<TweenSystem>()) tweens->KillTweensOf(sprite);
    sprite.SetEnabled(false);
}

void Hint::Initialize() {
    spriteRenderer = GetComponent<SpriteRenderer>();
    if (!spriteRenderer) Log::Error("hint \"{}\" has no sprite renderer; it cannot be shown", Owner().Name());
    isActive = false;
}

void Hint::Start() {
    if (GameObject* target = relatedTargert.Get()) charController = target->GetComponent<CharacterModel>();
}

void Hint::Activate() {
    if (SpriteRenderer* s = spriteRenderer.Get()) s->SetEnabled(true);
    FadeIn();
    isActive = true;
}

void Hint::FadeIn() {
    if (SpriteRenderer* s = spriteRenderer.Get()) HintPulseFadeIn(*s);
}

void Hint::StartLoopFade() {
    if (SpriteRenderer* s = spriteRenderer.Get()) HintPulseLoop(*s);
}

void Hint::Deactivate() {
    if (SpriteRenderer* s = spriteRenderer.Get()) HintPulseStop(*s);
    isActive = false;
    // Nothing in this class sets the flag back to false, so HintManager passes over this hint from
    // now on.
    isUsed = true;
    for (GameObject* child : Owner().Children())
        if (ImgActivator* img = child->GetComponent<ImgActivator>()) img->Deactivate();
}

void Hint::Update() {
    const CharacterModel* cc = charController.Get();
    const std::optional<Vec2> settle = cc ? cc->WinSettlePosition() : std::nullopt;
    if (!settle) return;
    // placed: resting on its settle point and no longer playable; also uses up a hint never shown
    const Vec2 d = cc->GetTransform().Position() - *settle;
    // Compares squared lengths, so the limit of about 1e-10 means a distance of about 0.00001
    // units.
    if (d.LengthSquared() < SAME_POINT_SQR && !cc->IsActive()) {
        // Switched off along with the hint, so a character that stays at rest does not deactivate
        // it again every frame.
        SetEnabled(false);
        Deactivate();
    }
}

void Hint::RegisterBindings(ComponentBindings<Hint>& b) {
    b.Field<&Hint::relatedTargert>("relatedTargert")
        .Operation<&Hint::Activate>("Activate")
        .Operation<&Hint::Deactivate>("Deactivate");
}

} // namespace figura
