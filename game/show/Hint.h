#pragma once

#include "engine/core/Component.h"
#include "engine/tween/TweenHandle.h"
#include "game/model/CharacterModel.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
class SpriteRenderer;
} // namespace engine

/// Fades a hint picture in to its pulse peak, then pulses it between that and nothing for ever. Shared by
/// the hint and the child pictures that pulse with it. Main thread only.
void HintPulseFadeIn(engine::SpriteRenderer& sprite);
void HintPulseLoop(engine::SpriteRenderer& sprite);
/// Stops the pulse where it is and hides the picture.
void HintPulseStop(engine::SpriteRenderer& sprite);

/// One hint picture of a level: the character of `relatedTargert` in its winning pose at its settle spot.
/// Shown by the level's HintManager after a watched hint advertisement; once hidden it is used for good.
class Hint final : public engine::Component {
public:
    /// Alpha at the top of the pulse; a pulse (in and out) takes 1 s.
    static constexpr float PEAK_ALPHA = 0.65f;
    static constexpr float HALF_PULSE = 0.5f;

    engine::ComponentRef<engine::SpriteRenderer> spriteRenderer; ///< taken from its own object by Initialize
    engine::ObjectRef relatedTargert;                            ///< the character this hint shows; may be empty
    engine::ComponentRef<CharacterModel> charController;         ///< of relatedTargert, taken at start

    [[nodiscard]] bool IsActive() const { return isActive; }
    [[nodiscard]] bool IsUsed() const { return isUsed; }

    void Initialize();
    void Activate();
    void Deactivate();
    void FadeIn();
    void StartLoopFade();

    void Start() override;
    void Update() override;

    static void RegisterBindings(engine::ComponentBindings<Hint>& b);

private:
    bool isActive = false;
    bool isUsed = false;
};

} // namespace figura
