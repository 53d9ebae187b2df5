/*
 * Simulates a particle effect and draws it in one batch. Update hands the frame time to Simulate,
 * which ages and moves the live particles first and then, while emitting, adds new ones from
 * bursts and the steady rate, so a fresh particle first moves on the next step. Bursts, the rate
 * and Emit all go through Spawn, which applies the particle cap and makes the random draws. Awake
 * must run before the curves are evaluated, because it sorts their keys by time.
 */
#include "engine/particles/ParticleSystem.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderFieldCodecs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace figura::engine {

namespace {
constexpr int DISC_SEGMENTS = 12;
// Bounds the live particles and also the spawn attempts of one Emit, burst or frame, so a huge
// configured number can't stall a loop.
constexpr int MAX_PARTICLES_CAP = 100000;
// n frames of a float step must reach an n-frame lifetime or cycle on the n-th frame
constexpr float TIME_SLACK = 1e-5f;
} // namespace

std::vector<ParticleSystem*> ParticleSystem::WithChildren() const {
    std::vector<ParticleSystem*> out;
    Owner().GetComponentsInChildren(out, true);
    return out;
}

void ParticleSystem::Play() {
    for (ParticleSystem* p : WithChildren()) p->PlaySelf();
}

void ParticleSystem::Stop() {
    for (ParticleSystem* p : WithChildren()) p->emitting = false;
}

void ParticleSystem::Clear() {
    for (ParticleSystem* p : WithChildren()) p->particles.clear();
}

void ParticleSystem::PlaySelf() {
    // A running effect keeps its cycle time, carry and fired flags; restarting the cycle needs
    // Stop first.
    if (emitting) return;
    emitting = true;
    cycleTime = 0.0f;
    emitCarry = 0.0f;
    burstFired.assign(bursts.size(), false);
}

void ParticleSystem::Emit(int count) {
    Random& random = GetScene().random;
    for (int i = 0; i < std::min(count, MAX_PARTICLES_CAP); ++i) Spawn(random);
}

void ParticleSystem::Awake() {
    // Stable sorting keeps keys with the same t in their written order.
    auto byT = [](const auto& a, const auto& b) { return a.t < b.t; };
    std::stable_sort(colorOverLife.begin(), colorOverLife.end(), byT);
    std::stable_sort(sizeOverLife.begin(), sizeOverLife.end(), byT);
    burstFired.assign(bursts.size(), false);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) PlaySelf();
}

void ParticleSystem::Update() { Simulate(DeltaTime()); }

void ParticleSystem::Simulate(float dt) {
    // A zero step changes nothing at all, so a burst at time 0 waits for the first step with a
    // positive dt.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    std::erase_if(particles, [&](Particle& p) {
        p.age += dt;
        // Survivors have age below lifetime, which keeps the ratio used by ColorOf and SizeOf
        // under 1.
        if (p.age >= p.lifetime - TIME_SLACK) return true;
        // Velocity changes before position: from rest, with gravity -10 and dt 0.1, the particle
        // already moves by -0.1 in this step.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        return false;
    });
    if (!emitting) return;

    Random& random = GetScene().random;
    cycleTime += dt;
    FireBursts(random);
    if (emissionRate > 0.0f && std::isfinite(emissionRate)) {
        // Fractions carry over between frames: at rate 10 and dt 0.25 the carry reaches 2.5, two
        // particles spawn and 0.5 stays, so the next frame spawns three.
        emitCarry += emissionRate * dt;
        // The limit is applied as a float, since casting a value too large for int is undefined.
        const auto n = static_cast<int>(std::min(std::floor(emitCarry), float(MAX_PARTICLES_CAP)));
        emitCarry -= static_cast<float>(n);
        for (int i = 0; i < n; ++i) Spawn(random);
    }
    if (cycleTime >= duration - TIME_SLACK) {
        // A duration of zero ends after one step even when looping, so fmod never gets a zero
        // divisor.
        if (looping && duration > 0.0f) {
            // The overshoot belongs to the next cycle: with a duration of 5, a time of 5.02
            // becomes 0.02.
            cycleTime = std::max(0.0f, std::fmod(cycleTime, duration));
            // A cycle that ended within the slack, say at 4.999995 of 5, passes through fmod
            // unchanged; without this reset it would end again on the next step.
            if (cycleTime >= duration - TIME_SLACK) cycleTime = 0.0f;
            burstFired.assign(bursts.size(), false);
            // Bursts at the start of the new cycle fire in this step instead of one frame late.
            FireBursts(random);
        } else {
            emitting = false;
        }
    }
}

void ParticleSystem::FireBursts(Random& random) {
    // `bursts` is public and may change size while playing; the flags must match it before they
    // are indexed.
    if (burstFired.size() != bursts.size()) burstFired.assign(bursts.size(), false);
    for (size_t i = 0; i < bursts.size(); ++i) {
        // A burst fires on the first step that reaches or passes its time, so a long frame doesn't
        // skip it.
        if (burstFired[i] || bursts[i].time > cycleTime + TIME_SLACK) continue;
        burstFired[i] = true;
        for (int k = 0; k < std::min(bursts[i].count, MAX_PARTICLES_CAP); ++k) Spawn(random);
    }
}

void ParticleSystem::Spawn(Random& random) {
    // Clamping comes before the cast, or a maxParticles of -1 would turn into an enormous size_t.
    const auto cap = static_cast<size_t>(std::clamp(maxParticles, 0, MAX_PARTICLES_CAP));
    // A full effect returns before drawing, leaving the scene's random sequence where it was.
    if (particles.size() >= cap) return;
    const Transform& tr = GetTransform();
    Vec2 origin = tr.Position();
    // the draws come in a fixed order, so a seed gives the same effect every run
    if (shapeRadius > 0.0f) {
        const float a = random.Range(0.0f, 2.0f * std::numbers::pi_v<float>);
        // The square root spreads the points evenly over the area: a value of 0.25 gives half the
        // radius, which encloses a quarter of the disc.
        const float r = shapeRadius * std::sqrt(random.Value());
        origin += Vec2{std::cos(a) * r, std::sin(a) * r};
    }
    const float half = std::clamp(spread, 0.0f, 360.0f) * 0.5f;
    const float angle = (direction + tr.Rotation() + random.Range(-half, half)) * DEG_TO_RAD;
    const float speed = startSpeed.Draw(random);
    Particle p;
    p.position = origin;
    p.velocity = Vec2{std::cos(angle), std::sin(angle)} * speed;
    // The floor keeps a zero or negative draw from becoming the divisor in ColorOf and SizeOf.
    p.lifetime = std::max(startLifetime.Draw(random), 1e-3f);
    p.startSize = std::max(startSize.Draw(random), 0.0f);
    // The check follows the draws, so a dropped particle uses up as many random values as a kept
    // one.
    if (!IsFinite(p.position) || !IsFinite(p.velocity)) return;
    particles.push_back(p);
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    return startColor * EvaluateColor(colorOverLife, p.age / p.lifetime);
}

float ParticleSystem::SizeOf(const Particle& p) const {
    return p.startSize * EvaluateFloat(sizeOverLife, p.age / p.lifetime);
}

void ParticleSystem::Draw(RenderDevice& device) {
    if (particles.empty()) return;
    vertices.clear();
    indices.clear();
    const SortKey key{sortingLayer, sortingOrder};
    const bool useSprite = sprite && sprite->GetTexture();
    if (useSprite) {
        const Vec2 ws = sprite->WorldSize();
        const float extent = std::max(ws.x, ws.y);
        for (const Particle& p : particles) {
            // The sprite's longer side becomes the particle size: a 2 by 1 sprite at size 3 is
            // scaled by 1.5 to 3 by 1.5.
            const float s = extent > 0.0f ? SizeOf(p) / extent : 0.0f;
            const auto base = static_cast<uint32_t>(vertices.size());
            for (const Vertex& v : sprite->Quad(Mat23::FromTRS(p.position, 0.0f, {s, s}), ColorOf(p)))
                vertices.push_back(v);
            for (uint32_t i : Sprite::QUAD_INDICES) indices.push_back(base + i);
        }
        device.SubmitWorld(sprite->GetTexture(), vertices, indices, key);
        return;
    }
    for (const Particle& p : particles) {
        const Color c = ColorOf(p);
        const float r = SizeOf(p) * 0.5f;
        const auto centre = static_cast<uint32_t>(vertices.size());
        vertices.push_back({p.position, c, {}});
        for (int i = 0; i < DISC_SEGMENTS; ++i) {
            const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / DISC_SEGMENTS;
            vertices.push_back({p.position + Vec2{std::cos(a) * r, std::sin(a) * r}, c, {}});
            // The modulo closes the fan: at i = 11 the triangle is centre, centre + 12, centre +
            // 1.
            indices.insert(indices.end(),
                           {centre, centre + 1 + uint32_t(i), centre + 1 + uint32_t((i + 1) % DISC_SEGMENTS)});
        }
    }
    device.SubmitWorld(nullptr, vertices, indices, key);
}

void ParticleSystem::RegisterBindings(ComponentBindings<ParticleSystem>& b) {
    b.Field<&ParticleSystem::duration>("duration")
        .Field<&ParticleSystem::looping>("looping")
        .Field<&ParticleSystem::playOnAwake>("playOnAwake")
        .Field<&ParticleSystem::maxParticles>("maxParticles")
        .Field<&ParticleSystem::emissionRate>("emissionRate")
        .Field<&ParticleSystem::bursts>("bursts")
        .Field<&ParticleSystem::startLifetime>("startLifetime")
        .Field<&ParticleSystem::startSpeed>("startSpeed")
        .Field<&ParticleSystem::direction>("direction")
        .Field<&ParticleSystem::spread>("spread")
        .Field<&ParticleSystem::shapeRadius>("shapeRadius")
        .Field<&ParticleSystem::gravity>("gravity")
        .Field<&ParticleSystem::startColor>("startColor")
        .Field<&ParticleSystem::colorOverLife>("colorOverLife")
        .Field<&ParticleSystem::startSize>("startSize")
        .Field<&ParticleSystem::sizeOverLife>("sizeOverLife")
        .Field<&ParticleSystem::sprite>("sprite")
        .Field<&ParticleSystem::sortingLayer>("sortingLayer")
        .Field<&ParticleSystem::sortingOrder>("sortingOrder")
        .State<&ParticleSystem::emitting>("isEmitting")
        .State<&ParticleSystem::cycleTime>("time")
        .Operation<&ParticleSystem::Play>("Play")
        .Operation<&ParticleSystem::Stop>("Stop")
        .Operation<&ParticleSystem::Clear>("Clear")
        .Operation<&ParticleSystem::Emit>("Emit");
}

} // namespace figura::engine
