#pragma once

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/SceneSystem.h"
#include "engine/physics/RaycastHit2D.h"
#include "engine/physics/WorldPiece.h"

#include <box2d/b2_dynamic_tree.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace figura::engine {

class Collider2D;

/// The scene's 2D collision service (scene.AddSystem<PhysicsWorld>()). Enabled colliders on active objects
/// live in a Box2D dynamic tree, refreshed from their transforms. After every fixed step it finds the
/// overlapping collider pairs where at least one collider is a trigger and reports them to every active
/// component of both objects: exits first, then enters, then stays, each in pair order (older collider
/// first, by the time it was enabled). Each collider pair reports on its own; colliders of one object never
/// pair with each other. A collider disabled, deactivated or destroyed while touching reports exit at the
/// next fixed step or at the end of the frame, whichever comes first, while its memory is still alive.
/// Reports run locked: colliders enabled or disabled by a callback join or leave after the batch.
/// Main thread only.
class PhysicsWorld : public SceneSystem {
public:
    /// Every layer but "Ignore Raycast".
    static constexpr uint32_t DEFAULT_RAYCAST_LAYERS = ~Layers::Mask(Layers::IGNORE_RAYCAST);
    static constexpr float UNLIMITED = std::numeric_limits<float>::infinity();

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Every collider containing the point whose layer is in the mask (triggers included), nearest bounds
    /// centre first, ties in enable order. Pointers valid until the end of the frame.
    [[nodiscard]] std::vector<Collider2D*> OverlapPoint(Vec2 point, uint32_t layerMask = DEFAULT_RAYCAST_LAYERS);
    /// First hit along the ray, ties in enable order. A zero direction is a point query at the origin (the
    /// first of OverlapPoint's order). A ray starting inside a collider hits it at the origin.
    [[nodiscard]] RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = UNLIMITED,
                                       uint32_t layerMask = DEFAULT_RAYCAST_LAYERS);
    /// Every collider hit (one hit each), by distance, ties in enable order.
    [[nodiscard]] std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance = UNLIMITED,
                                                       uint32_t layerMask = DEFAULT_RAYCAST_LAYERS);

    /// Whether colliders on the two layers report trigger contacts (all pairs do by default).
    void SetLayerCollision(int layerA, int layerB, bool collide);
    [[nodiscard]] bool LayersCollide(int layerA, int layerB) const;

    /// True while trigger reports are being delivered.
    [[nodiscard]] bool IsLocked() const { return locked; }
    /// Registered colliders, and overlapping pairs after the last step (for tests and tools).
    [[nodiscard]] size_t ColliderCount() const { return liveCount; }
    [[nodiscard]] size_t PairCount() const { return pairs.size(); }

    void PreUpdate(Scene& scene) override;
    void FixedStep(Scene& scene, float dt) override;
    void LateUpdate(Scene& scene, float dt) override;
    void OnObjectDeactivated(GameObject& obj) override;
    void OnObjectDestroyed(GameObject& obj) override;

private:
    friend class Collider2D;
    enum class Report : uint8_t { Enter, Stay, Exit };

    struct Slot {
        Collider2D* collider = nullptr; ///< nulled if the component is freed before its exits went out
        GameObject* owner = nullptr;
        uint32_t serial = 0; ///< enable order, never reused
        uint32_t generation = 1;
        int32_t proxy = -1;
        int layer = 0;
        bool live = false;
        bool leaving = false;
        bool trigger = false;
        bool warned = false;
        uint64_t transformVersion = 0;
        uint64_t geometryVersion = 0;
        b2AABB bounds{};
        std::vector<WorldPiece> pieces;
    };
    struct Pair {
        uint32_t loSerial = 0, hiSerial = 0;
        uint32_t lo = 0, hi = 0; ///< slot indices
        bool reported = false;   ///< its enter went out, so it owes an exit
        bool operator<(const Pair& o) const {
            return loSerial != o.loSerial ? loSerial < o.loSerial : hiSerial < o.hiSerial;
        }
    };

    void Register(Collider2D& c);
    void Unregister(Collider2D& c);
    void Forget(Collider2D& c);
    void Adopt(Scene& scene);
    void Sync();
    void BuildPairs(std::vector<Pair>& out);
    [[nodiscard]] bool Touch(const Slot& a, const Slot& b) const;
    void FlushRemovals();
    void Deliver(Report kind, const Pair& pair, size_t pairIndex);
    static void Send(GameObject* obj, Report kind, Collider2D& other);
    void PointHits(Vec2 point, uint32_t layerMask, std::vector<uint32_t>& out);
    [[nodiscard]] bool Accepts(const Slot& s, uint32_t layerMask) const;

    b2DynamicTree tree;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> pendingRemovals;
    std::vector<Pair> pairs;     ///< current overlaps, sorted
    std::vector<Pair> nextPairs; ///< scratch
    std::vector<Pair> exits;     ///< scratch
    std::vector<uint32_t> enters, stays;
    std::array<uint32_t, 32> layerMatrix{};
    b2AABB worldBounds{};
    size_t liveCount = 0;
    uint32_t nextSerial = 1;
    bool locked = false;
    bool adopted = false;
};

} // namespace figura::engine
