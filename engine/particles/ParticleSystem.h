#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/particles/ParticleCurves.h"
#include "engine/render/Drawable.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Vertex.h"

#include <memory>
#include <vector>

namespace figura::engine {

template <class T> class ComponentBindings;

/// One live particle, in world space.
struct Particle {
    Vec2 position;    ///< world units
    Vec2 velocity;    ///< world units per second
    float age = 0.0f; ///< seconds
    float lifetime = 1.0f;
    float startSize = 1.0f;
};

/// A particle effect: bursts and a steady emission over a cycle of `duration` seconds, simulated in world
/// space on the game clock with the scene's seeded random source, so headless runs repeat exactly. Drawn as
/// sprites or plain discs. Play, Stop and Clear also act on the effects of the children.
class ParticleSystem final : public Component, public Drawable {
public:
    float duration = 5.0f; ///< seconds per cycle
    bool looping = true;
    bool playOnAwake = true; ///< plays whenever the object becomes enabled
    int maxParticles = 1000;
    float emissionRate = 10.0f; ///< particles per second while emitting
    std::vector<ParticleBurst> bursts;
    FloatRange startLifetime{1.0f, 1.0f}; ///< seconds
    FloatRange startSpeed{5.0f, 5.0f};    ///< world units per second
    float direction = 90.0f;              ///< degrees, counter-clockwise from +x, plus the object's rotation
    float spread = 0.0f;                  ///< degrees, full width of the cone (360: every way)
    float shapeRadius = 0.0f;             ///< particles start anywhere in this disc around the object
    Vec2 gravity{0.0f, 0.0f};             ///< world units per second squared
    Color startColor{};
    std::vector<ColorKey> colorOverLife;  ///< multiplies startColor
    FloatRange startSize{1.0f, 1.0f};     ///< world units (diameter)
    std::vector<FloatKey> sizeOverLife;   ///< multiplies the start size
    std::shared_ptr<const Sprite> sprite; ///< null: a plain disc
    SortingLayer sortingLayer{};
    int sortingOrder = 0;

    /// Starts a cycle (with the children's effects); an effect already emitting goes on.
    void Play();
    /// Stops emitting (with the children); live particles play out.
    void Stop();
    /// Removes every live particle (with the children).
    void Clear();
    /// Emits `count` particles now, playing or not.
    void Emit(int count);

    [[nodiscard]] bool IsEmitting() const { return emitting; }
    /// Emitting or any particle alive.
    [[nodiscard]] bool IsAlive() const { return emitting || !particles.empty(); }
    [[nodiscard]] size_t ParticleCount() const { return particles.size(); }
    [[nodiscard]] const std::vector<Particle>& Particles() const { return particles; }
    /// Seconds into the current cycle.
    [[nodiscard]] float CycleTime() const { return cycleTime; }
    [[nodiscard]] Color ColorOf(const Particle& p) const;
    [[nodiscard]] float SizeOf(const Particle& p) const;

    /// Advances `dt` seconds: ages and moves the live particles, then emits. Update calls it with the frame time.
    void Simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void Draw(RenderDevice& device) override;

    static void RegisterBindings(ComponentBindings<ParticleSystem>& b);

private:
    void PlaySelf();
    void Spawn(Random& random);
    void FireBursts(Random& random);
    [[nodiscard]] std::vector<ParticleSystem*> WithChildren() const;

    std::vector<Particle> particles;
    std::vector<bool> burstFired; // per burst, this cycle
    std::vector<Vertex> vertices; // draw scratch
    std::vector<uint32_t> indices;
    float cycleTime = 0.0f;
    float emitCarry = 0.0f;
    bool emitting = false;
};

} // namespace figura::engine
