// Trigger bookkeeping, after Box2D's sensor design:
//  1. leavers (disabled, deactivated, destroyed) are dropped from the pair list; their exits go out first
//  2. moved or reshaped colliders are baked into world space and their tree proxies moved
//  3. every trigger queries the tree; candidate pairs pass a bounds test, then a piece-by-piece overlap test
//  4. the new sorted pair list is merge-diffed with the last one into exit / enter / stay, then delivered
// Delivery is locked: leavers are queued and flushed after the batch, newcomers get proxies at the next sync.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

namespace figura::engine {

namespace {

// Adapts a lambda to the callback object that b2DynamicTree::Query expects. Returning false would
// end the query early, so the visitors return true even for proxies they reject.
template <class F> struct TreeQuery {
    F f;
    bool QueryCallback(int32 proxy) { return f(proxy); }
};
// The same adapter for ray casts. The tree takes the returned float as the new maximum fraction,
// and 0 stops the cast; a visitor that returns the current maximum keeps the ray at full length,
// so farther colliders are still visited.
template <class F> struct TreeRay {
    F f;
    float RayCastCallback(const b2RayCastInput& input, int32 proxy) { return f(input, proxy); }
};

// The proxy's user data is the slot index itself cast to a pointer, not an address, so it stays
// correct when the slots vector reallocates.
uint32_t IndexOf(const b2DynamicTree& tree, int32 proxy) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tree.GetUserData(proxy)));
}

float DistanceToCentreSq(const b2AABB& box, Vec2 p) {
    const b2Vec2 c = box.GetCenter();
    return (c.x - p.x) * (c.x - p.x) + (c.y - p.y) * (c.y - p.y);
}

} // namespace

PhysicsWorld::PhysicsWorld() { layerMatrix.fill(Layers::ALL); }

PhysicsWorld::~PhysicsWorld() {
    // Colliders may outlive the world, so their back pointers are cleared. Slots still waiting for
    // removal keep their collider pointer and are covered too.
    for (Slot& s : slots)
        if (s.collider) s.collider->world = nullptr;
}

// --- registration ---

void PhysicsWorld::Register(Collider2D& c) {
    // Unregister zeroes slotGeneration but leaves world set, so both must be tested. A collider
    // that is enabled again gets past this line and takes a fresh slot, even while its old one
    // still waits in pendingRemovals.
    if (c.world == this && c.slotGeneration != 0) return;
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    Slot& s = slots[index];
    s.collider = &c;
    s.owner = &c.Owner();
    // A fresh serial for each registration makes pair order follow enable time instead of slot
    // index, and keeps a reused slot from being taken for its previous occupant when pair lists
    // are compared.
    s.serial = nextSerial++;
    // With no proxy, Sync bakes the collider on first sight even if its version numbers happen to
    // equal the zeros stored below.
    s.proxy = -1;
    s.live = true;
    s.leaving = false;
    s.warned = false;
    s.transformVersion = 0;
    s.geometryVersion = 0;
    s.pieces.clear();
    c.world = this;
    c.slot = index;
    c.slotGeneration = s.generation;
    ++liveCount;
    // the proxy is made at the next sync, which never runs during delivery
}

// Only marks and queues the slot. Its proxy, pieces and pairs stay until FlushRemovals has
// delivered the exits, which is what makes this callable from inside a trigger callback.
void PhysicsWorld::Unregister(Collider2D& c) {
    if (c.world != this || c.slotGeneration == 0) return;
    Slot& s = slots[c.slot];
    c.slotGeneration = 0; // stays pointed at this world, so a later free can Forget it
    if (!s.live || s.leaving) return;
    s.leaving = true;
    pendingRemovals.push_back(c.slot);
}

void PhysicsWorld::Forget(Collider2D& c) {
    Unregister(c);
    // Matches by pointer instead of using c.slot, because a collider switched off and on
    // repeatedly can have several slots queued and c.slot names just the latest. Deliver drops
    // pairs whose collider is null.
    for (uint32_t i : pendingRemovals)
        if (slots[i].collider == &c) {
            slots[i].collider = nullptr;
            slots[i].owner = nullptr;
        }
}

void PhysicsWorld::Adopt(Scene& scene) {
    // colliders enabled before the world was added
    adopted = true;
    for (Component* comp : scene.AllComponents())
        if (auto* c = dynamic_cast<Collider2D*>(comp); c && c->IsActiveAndEnabled() && c->slotGeneration == 0)
            Register(*c);
}

void PhysicsWorld::OnObjectDeactivated(GameObject& obj) {
    for (const auto& comp : obj.Components())
        if (auto* c = dynamic_cast<Collider2D*>(comp.get())) Unregister(*c);
}

// After a deactivation this second pass finds slotGeneration 0 on the colliders and queues nothing
// twice.
void PhysicsWorld::OnObjectDestroyed(GameObject& obj) { OnObjectDeactivated(obj); }

// --- stepping ---

void PhysicsWorld::PreUpdate(Scene& scene) {
    if (!adopted) Adopt(scene);
}

void PhysicsWorld::LateUpdate(Scene& scene, float dt) {
    (void)scene;
    (void)dt;
    // before the end of the frame frees destroyed colliders, so exits can still name them
    FlushRemovals();
}

// Refreshes the cached trigger flag, layer, world pieces, bounds and proxy of the registered
// colliders, then recomputes worldBounds for RaycastAll. It runs before pair finding and before
// each query, so queries see transforms changed since the last step. Shapes are baked again only
// when a version differs or there is no proxy yet.
void PhysicsWorld::Sync() {
    bool first = true;
    for (uint32_t i = 0; i < slots.size(); ++i) {
        Slot& s = slots[i];
        if (!s.live || s.leaving || !s.collider) continue;
        Collider2D& c = *s.collider;
        s.trigger = c.isTrigger;
        s.layer = s.owner->Layer();
        const uint64_t gv = c.GeometryVersion();
        const uint64_t tv = c.GetTransform().Version();
        if (gv != s.geometryVersion || tv != s.transformVersion || s.proxy < 0) {
            // A callback may run a query and so reach this during delivery. Existing proxies may
            // move then, but a newcomer stays out of the tree until the batch is over.
            if (s.proxy < 0 && locked) continue;
            // Must be read before Bake overwrites bounds: MoveProxy uses the displacement to
            // stretch the stored box in the direction of travel.
            const b2Vec2 oldCentre = s.bounds.GetCenter();
            if (!WorldPiece::Bake(c.Geometry(), c.GetTransform().LocalToWorld(), s.pieces, s.bounds) && !s.warned) {
                s.warned = true;
                Log::Warn("collider on \"{}\" has a non-finite world transform; it collides with nothing",
                          s.owner->Path());
            }
            // Stored even when the bake fails, so a bad transform is not baked again until the
            // transform or the geometry changes.
            s.geometryVersion = gv;
            s.transformVersion = tv;
            if (s.proxy < 0) s.proxy = tree.CreateProxy(s.bounds, reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
            else tree.MoveProxy(s.proxy, s.bounds, s.bounds.GetCenter() - oldCentre);
        }
        if (s.proxy < 0) continue;
        if (first) worldBounds = s.bounds;
        else worldBounds.Combine(s.bounds);
        first = false;
    }
    // With nothing in the tree a zero box keeps the reach computed in RaycastAll finite.
    if (first) worldBounds = b2AABB{b2Vec2(0, 0), b2Vec2(0, 0)};
}

// Goes from cheap to costly. The tree keeps boxes enlarged by a margin, so a candidate may not
// even overlap in its real bounds; after that, a piece of a that misses the whole of b is skipped
// before any shape test.
bool PhysicsWorld::Touch(const Slot& a, const Slot& b) const {
    if (!b2TestOverlap(a.bounds, b.bounds)) return false;
    for (const WorldPiece& pa : a.pieces) {
        if (!b2TestOverlap(pa.aabb, b.bounds)) continue;
        for (const WorldPiece& pb : b.pieces)
            if (WorldPiece::Overlap(pa, pb)) return true;
    }
    return false;
}

// Only triggers start a query, so two colliders that are both non-triggers never form a pair.
// Needs a preceding Sync, since it works from cached bounds, layers and flags.
void PhysicsWorld::BuildPairs(std::vector<Pair>& out) {
    out.clear();
    for (uint32_t i = 0; i < slots.size(); ++i) {
        const Slot& s = slots[i];
        if (!s.live || s.leaving || s.proxy < 0 || !s.trigger || s.pieces.empty()) continue;
        auto visit = [&](int32 proxy) {
            const uint32_t j = IndexOf(tree, proxy);
            // The query also returns the trigger's own proxy.
            if (j == i) return true;
            // For two triggers with serials 4 and 9, the query from 9 skips 4 and the query from 4
            // keeps 9, so the pair is listed once.
            const Slot& o = slots[j];
            // trigger pairs are found from both ends; keep the older end's find
            if (o.leaving || (o.trigger && o.serial < s.serial) || o.owner == s.owner) return true;
            if (!LayersCollide(s.layer, o.layer) || !Touch(s, o)) return true;
            Pair p;
            // lo is the older collider, not the smaller slot index: slot 7 with serial 3 against
            // slot 2 with serial 10 gives lo = 7 and hi = 2.
            const bool sFirst = s.serial < o.serial;
            p.lo = sFirst ? i : j;
            p.hi = sFirst ? j : i;
            p.loSerial = slots[p.lo].serial;
            p.hiSerial = slots[p.hi].serial;
            out.push_back(p);
            return true;
        };
        TreeQuery<decltype(visit)> q{visit};
        tree.Query(&q, s.bounds);
    }
    // Tree traversal order carries no meaning; the merge in FixedStep relies on both lists being
    // sorted by serial.
    std::sort(out.begin(), out.end());
}

void PhysicsWorld::FixedStep(Scene& scene, float dt) {
    (void)dt;
    // A step started from a callback would overwrite the lists being delivered, so it is ignored.
    if (locked) return;
    if (!adopted) Adopt(scene);
    // Runs before the new pairs are built, so removal exits go out first and the old list holds no
    // leaver when it is compared.
    FlushRemovals();
    Sync();
    BuildPairs(nextPairs);

    // merge-diff against the last step
    exits.clear();
    // enters and stays hold indices into nextPairs, which become indices into pairs after the
    // swap; exits holds copies, because its entries drop out of the current list.
    enters.clear();
    stays.clear();
    size_t i = 0, j = 0;
    // With old pairs (1,2) and (1,5), both reported, and new pairs (1,5) and (3,4): (1,2) sorts
    // first and exits, (1,5) matches and stays, and (3,4) is left over and enters.
    while (i < pairs.size() || j < nextPairs.size()) {
        if (j == nextPairs.size() || (i < pairs.size() && pairs[i] < nextPairs[j])) {
            // A pair whose enter was never delivered ends silently, so nobody gets an exit without
            // an enter.
            if (pairs[i].reported) exits.push_back(pairs[i]);
            ++i;
        } else if (i == pairs.size() || nextPairs[j] < pairs[i]) {
            enters.push_back(static_cast<uint32_t>(j++));
        } else {
            // The new list starts with the flag cleared, so it is carried over; a match still
            // unreported is offered as an enter, not as a stay.
            nextPairs[j].reported = pairs[i].reported;
            (pairs[i].reported ? stays : enters).push_back(static_cast<uint32_t>(j));
            ++i;
            ++j;
        }
    }
    pairs.swap(nextPairs);

    // While this is set, Unregister's work only queues, FlushRemovals and FixedStep return at
    // once, and pairs keeps its order and indices.
    locked = true;
    for (const Pair& p : exits) Deliver(Report::Exit, p, 0);
    for (uint32_t k : enters) Deliver(Report::Enter, pairs[k], k);
    for (uint32_t k : stays) Deliver(Report::Stay, pairs[k], k);
    locked = false;
    // Colliders disabled by the callbacks above get their exits now instead of waiting for the
    // next step.
    FlushRemovals();
}

void PhysicsWorld::FlushRemovals() {
    if (locked) return;
    std::vector<uint32_t> batch;
    // Loops because an exit callback can disable more colliders; those land in pendingRemovals
    // while batch is being handled and form the next pass.
    while (!pendingRemovals.empty()) {
        batch.swap(pendingRemovals);
        pendingRemovals.clear();
        exits.clear();
        // Either side leaving ends the pair. The erase preserves the order of the survivors, so
        // pairs is still sorted for the next merge.
        std::erase_if(pairs, [&](const Pair& p) {
            if (!slots[p.lo].leaving && !slots[p.hi].leaving) return false;
            if (p.reported) exits.push_back(p);
            return true;
        });
        locked = true;
        // exits is not touched by nested unregisters: they only queue
        for (const Pair& p : exits) Deliver(Report::Exit, p, 0);
        locked = false;
        // Slots are released only after the exits are out, since Deliver reads the collider and
        // owner pointers from them.
        for (uint32_t index : batch) {
            Slot& s = slots[index];
            if (s.proxy >= 0) tree.DestroyProxy(s.proxy);
            s.proxy = -1;
            s.live = false;
            s.leaving = false;
            s.collider = nullptr;
            s.owner = nullptr;
            s.pieces.clear();
            // 0 in a collider's slotGeneration means unregistered, so a counter that wraps past
            // its maximum restarts at 1.
            if (++s.generation == 0) s.generation = 1;
            freeSlots.push_back(index);
            --liveCount;
        }
        batch.clear();
    }
}

void PhysicsWorld::Deliver(Report kind, const Pair& pair, size_t pairIndex) {
    // slots may grow during callbacks, so nothing here holds a Slot& across a call
    if (kind != Report::Exit) {
        if (slots[pair.lo].leaving || slots[pair.hi].leaving) return; // its exit (if owed) follows the batch
        // Set before any callback runs: if one of them disables either collider, the flush after
        // the batch sees the flag and sends the matching exit.
        if (kind == Report::Enter) pairs[pairIndex].reported = true;
    }
    // All four pointers are read before the first Send, so the second object is still told when a
    // callback of the first disables a collider.
    Collider2D* a = slots[pair.lo].collider;
    Collider2D* b = slots[pair.hi].collider;
    GameObject* oa = slots[pair.lo].owner;
    GameObject* ob = slots[pair.hi].owner;
    if (!a || !b) return; // one side was freed: nothing valid to name
    Send(oa, kind, *b);
    Send(ob, kind, *a);
}

void PhysicsWorld::Send(GameObject* obj, Report kind, Collider2D& other) {
    // by index: a callback may add components; removed ones stay in place until the end of the frame
    for (size_t i = 0; i < obj->Components().size(); ++i) {
        Component* c = obj->Components()[i].get();
        // Tested right before each call, so a component disabled by an earlier callback in this
        // loop is skipped.
        if (!c->IsActiveAndEnabled()) continue;
        switch (kind) {
        case Report::Enter: c->OnTriggerEnter2D(other); break;
        case Report::Stay: c->OnTriggerStay2D(other); break;
        case Report::Exit: c->OnTriggerExit2D(other); break;
        }
    }
}

// --- layers ---

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) {
        Log::Warn("SetLayerCollision: layers {} and {} must be 0..31; ignored", layerA, layerB);
        return;
    }
    // Called for both directions to keep the matrix symmetric, so LayersCollide can read a single
    // row. Turning off 3 and 5 clears layer 5 in row 3 and layer 3 in row 5; a touching pair then
    // ends with an exit at the next step.
    auto set = [&](int a, int b) {
        if (collide) layerMatrix[a] |= Layers::Mask(b);
        else layerMatrix[a] &= ~Layers::Mask(b);
    };
    set(layerA, layerB);
    set(layerB, layerA);
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= 32) return true;
    return (layerMatrix[layerA] & Layers::Mask(layerB)) != 0;
}

// --- queries ---

bool PhysicsWorld::Accepts(const Slot& s, uint32_t layerMask) const {
    // Uses the layer cached by the last Sync, not the object's current one.
    return s.live && !s.leaving && s.collider && (layerMask & Layers::Mask(s.layer)) != 0;
}

void PhysicsWorld::PointHits(Vec2 point, uint32_t layerMask, std::vector<uint32_t>& out) {
    out.clear();
    const b2Vec2 p(point.x, point.y);
    auto visit = [&](int32 proxy) {
        const uint32_t j = IndexOf(tree, proxy);
        const Slot& s = slots[j];
        if (!Accepts(s, layerMask)) return true;
        for (const WorldPiece& piece : s.pieces)
            if (piece.Contains(p)) {
                out.push_back(j);
                // One containing piece is enough; without the break a point on the border shared
                // by two pieces would list the collider twice.
                break;
            }
        return true;
    };
    TreeQuery<decltype(visit)> q{visit};
    tree.Query(&q, b2AABB{p, p});
    // Compares distance to the centre of the whole collider's bounds, not of the piece that was
    // hit; the serial makes ties repeatable.
    std::sort(out.begin(), out.end(), [&](uint32_t a, uint32_t b) {
        const float da = DistanceToCentreSq(slots[a].bounds, point), db = DistanceToCentreSq(slots[b].bounds, point);
        return da != db ? da < db : slots[a].serial < slots[b].serial;
    });
}

std::vector<Collider2D*> PhysicsWorld::OverlapPoint(Vec2 point, uint32_t layerMask) {
    std::vector<Collider2D*> result;
    if (!IsFinite(point)) {
        Log::Warn("OverlapPoint at a non-finite point; no hits");
        return result;
    }
    Sync();
    std::vector<uint32_t> hits;
    PointHits(point, layerMask, hits);
    for (uint32_t i : hits) result.push_back(slots[i].collider);
    return result;
}

RaycastHit2D PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
    // Collects and sorts the hits even though one is needed, which keeps the tie order identical
    // to RaycastAll.
    std::vector<RaycastHit2D> all = RaycastAll(origin, direction, distance, layerMask);
    return all.empty() ? RaycastHit2D{} : all.front();
}

std::vector<RaycastHit2D> PhysicsWorld::RaycastAll(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
    std::vector<RaycastHit2D> result;
    // Infinity is a valid distance, the default, so only NaN is refused there.
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(distance)) {
        Log::Warn("Raycast with a non-finite origin, direction or distance; no hits");
        return result;
    }
    Sync();
    const float len = direction.Length();
    // Such a ray has no usable direction or length and becomes a point query with zero normals; a
    // negative distance ends up here too.
    if (len < 1e-6f || distance <= 0.0f) {
        std::vector<uint32_t> hits;
        PointHits(origin, layerMask, hits);
        for (uint32_t i : hits) result.push_back({slots[i].collider, origin, {}, 0.0f, 0.0f});
        return result;
    }
    const Vec2 dir = direction / len;
    // an unlimited ray is clipped just past the farthest collider, keeping the fractions precise
    const b2Vec2 lo = worldBounds.lowerBound, hi = worldBounds.upperBound;
    // The farthest point of a box is one of its corners. From (0,0) with bounds (-3,-4) to (3,4)
    // that is 5, so reach is 6.
    const float reach = std::max({Distance(origin, {lo.x, lo.y}), Distance(origin, {hi.x, hi.y}),
                                  Distance(origin, {lo.x, hi.y}), Distance(origin, {hi.x, lo.y})}) +
                        1.0f;
    const float castLen = std::min(distance, reach);
    // The caller's distance stays the base even if the cast was shortened: with reach 6, a hit at
    // 3 has fraction 0.03 for distance 100 and 0.5 for an unlimited ray.
    const float fractionBase = std::isfinite(distance) ? distance : castLen;
    b2RayCastInput input;
    input.p1 = b2Vec2(origin.x, origin.y);
    input.p2 = b2Vec2(origin.x + dir.x * castLen, origin.y + dir.y * castLen);
    input.maxFraction = 1.0f;

    struct Found {
        uint32_t slot;
        RaycastHit2D hit;
    };
    std::vector<Found> found;
    auto visit = [&](const b2RayCastInput& in, int32 proxy) {
        const uint32_t j = IndexOf(tree, proxy);
        const Slot& s = slots[j];
        if (!Accepts(s, layerMask)) return in.maxFraction;
        bool inside = false;
        // Checked before casting because Box2D's circle and polygon casts report no hit for a ray
        // that starts inside the shape.
        for (const WorldPiece& piece : s.pieces) inside = inside || piece.Contains(input.p1);
        if (inside) {
            found.push_back({j, {s.collider, origin, -dir, 0.0f, 0.0f}});
            return in.maxFraction;
        }
        // Beyond the maximum fraction of 1, so it means no piece was hit. Keeping the smallest
        // fraction gives one hit per collider, at its nearest piece.
        float best = 2.0f;
        b2Vec2 normal(0, 0);
        for (const WorldPiece& piece : s.pieces) {
            b2RayCastOutput out;
            // Pieces are already in world space, hence the identity transform.
            if (piece.Shape().RayCast(&out, input, IdentityTransform(), 0) && out.fraction < best) {
                best = out.fraction;
                normal = out.normal;
            }
        }
        if (best <= 1.0f) {
            const float d = best * castLen;
            found.push_back({j, {s.collider, origin + dir * d, {normal.x, normal.y}, d, d / fractionBase}});
        }
        return in.maxFraction;
    };
    TreeRay<decltype(visit)> ray{visit};
    tree.RayCast(&ray, input);
    // Colliders containing the origin have distance 0 and come first, in enable order.
    std::sort(found.begin(), found.end(), [&](const Found& a, const Found& b) {
        return a.hit.distance != b.hit.distance ? a.hit.distance < b.hit.distance
                                                : slots[a.slot].serial < slots[b.slot].serial;
    });
    for (const Found& f : found) result.push_back(f.hit);
    return result;
}

} // namespace figura::engine
