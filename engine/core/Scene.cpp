/*
 * Keeps the objects in generation-checked slots and drives their components from creation to
 * release. A new object waits in unborn until Awaken or AwakenPending reaches it; an active
 * component then gets Awake, OnEnable and, by way of pendingStart, Start before Tick updates it.
 * Destruction has two stages: Destroy deactivates and flags, and FreeDestroyed at the end of Tick
 * runs OnDestroy and releases the memory. Component hooks may call back into the scene, so state
 * flags are set before a hook runs and tested again after it.
 */
#include "engine/core/Scene.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace figura::engine {

Scene::Scene() = default;

Scene::~Scene() {
    // Objects go first because destroying them calls StopAll on the routines and hooks on the
    // systems. systemIndex holds raw pointers into systems, so it is emptied before them.
    Clear();
    routines.Clear();
    systemIndex.clear();
    systems.clear();
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    uint32_t index;
    if (!freeSlots.empty()) {
        // A reused slot carries the generation that FreeObject raised: after object {3, 1} is
        // freed, the next one here is {3, 2}, and a kept id {3, 1} no longer resolves.
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    Slot& slot = slots[index];
    slot.obj = std::make_unique<GameObject>(*this, ObjectId{index, slot.generation}, std::move(name));
    GameObject& obj = *slot.obj;
    obj.parent = parent;
    (parent ? parent->children : roots).push_back(&obj);
    unborn.push_back(&obj);
    return obj;
}

// Generation 0 never names an object. One destroyed this frame is still returned until
// FreeDestroyed empties its slot.
GameObject* Scene::Get(ObjectId id) const {
    if (id.generation == 0 || id.index >= slots.size()) return nullptr;
    const Slot& s = slots[id.index];
    return (s.obj && s.generation == id.generation) ? s.obj.get() : nullptr;
}

void Scene::RegisterComponent(GameObject& obj, Component& c) {
    c.serial = nextSerial++;
    components.push_back(&c);
    if (!obj.born || !obj.activeInHierarchy) return;
    // added to a live object: awake at once
    c.awoken = true;
    c.Awake();
    // Awake may have disabled, deactivated or destroyed the component, so all three are tested
    // again.
    if (c.enabledSelf && obj.activeInHierarchy && !c.removed) EnableComponent(c);
}

void Scene::Awaken(GameObject& root) {
    std::vector<Component*> enableQueue;
    AwakenObject(root, enableQueue);
    // Hooks run earlier in this pass may have changed any of these states, and a component enabled
    // meanwhile must not get OnEnable twice.
    for (Component* c : enableQueue)
        if (!c->removed && c->enabledSelf && c->owner->activeInHierarchy && !c->enableCalled) EnableComponent(*c);
}

void Scene::AwakenObject(GameObject& obj, std::vector<Component*>& enableQueue) {
    if (!obj.born) {
        obj.born = true;
        obj.activeInHierarchy = obj.activeSelf && !obj.destroyed && (obj.parent ? obj.parent->activeInHierarchy : true);
        std::erase(unborn, &obj);
        if (obj.activeInHierarchy) {
            // Awake may add components and move the array, hence the index. Since born is already
            // set, RegisterComponent wakes such an addition itself and the loop skips it as
            // awoken.
            for (size_t i = 0; i < obj.components.size(); ++i) {
                Component& c = *obj.components[i];
                if (c.awoken || c.removed) continue;
                c.awoken = true;
                c.Awake();
                enableQueue.push_back(&c);
            }
        }
    }
    for (GameObject* child : std::vector<GameObject*>(obj.children)) AwakenObject(*child, enableQueue);
}

void Scene::AwakenPending() {
    while (!unborn.empty()) {
        // Climbs to the topmost object of the unborn chain, since a child takes its active state
        // from its parent. Objects created by hooks meanwhile join unborn and are handled by the
        // same loop.
        GameObject* o = unborn.front();
        while (o->parent && !o->parent->born) o = o->parent;
        Awaken(*o);
    }
}

void Scene::EnableComponent(Component& c) {
    if (c.enableCalled || c.removed) return;
    if (!c.awoken) {
        c.awoken = true;
        c.Awake();
        if (c.removed || !c.enabledSelf || !c.owner->activeInHierarchy) return;
    }
    c.enableCalled = true;
    c.OnEnable();
    // A component enabled, disabled and enabled again before RunStarts is listed twice; the
    // started flag lets only the first entry call Start.
    if (!c.started) pendingStart.push_back(&c);
}

void Scene::DisableComponent(Component& c) {
    if (!c.enableCalled) return;
    // Cleared before the hook, so a nested disable from OnDisable returns at once and no OnEnable
    // gets a second OnDisable.
    c.enableCalled = false;
    c.OnDisable();
}

void Scene::OnActivationChanged(GameObject& obj, bool nowActive) {
    if (nowActive) {
        std::vector<Component*> list;
        for (auto& c : obj.components) list.push_back(c.get());
        // Awake of all first, then OnEnable, as in the creation pass
        for (Component* c : list)
            if (!c->awoken && !c->removed) {
                c->awoken = true;
                c->Awake();
            }
        for (Component* c : list)
            if (c->enabledSelf && !c->removed && obj.activeInHierarchy) EnableComponent(*c);
    } else {
        for (auto& c : obj.components) {
            routines.StopAll(*c);
            DisableComponent(*c);
        }
        for (auto& s : systems) s->OnObjectDeactivated(obj);
    }
}

void Scene::Destroy(GameObject& obj) {
    if (obj.destroyed) return;
    if (obj.born && obj.activeInHierarchy) {
        obj.activeSelf = false;
        obj.UpdateActiveInHierarchy(false);
    }
    MarkDestroyed(obj);
    // Only the top object is queued; FreeDestroyed reaches the children through the hierarchy.
    toFree.push_back(&obj);
}

// Children are reported to the systems before their parent. A child destroyed earlier in the same
// frame is visited again with its parent, so OnObjectDestroyed can reach a system twice for one
// object.
void Scene::MarkDestroyed(GameObject& obj) {
    obj.destroyed = true;
    obj.activeInHierarchy = false;
    for (auto& c : obj.components) routines.StopAll(*c);
    for (GameObject* child : obj.children) MarkDestroyed(*child);
    for (auto& s : systems) s->OnObjectDestroyed(obj);
}

void Scene::Destroy(Component& c) {
    if (c.removed) return;
    routines.StopAll(c);
    DisableComponent(c);
    c.removed = true;
    componentsToFree.push_back(&c);
}

bool Scene::IsLive(const Component& c, bool includeInactive) const {
    if (c.removed || c.owner->destroyed) return false;
    return includeInactive || (c.owner->activeInHierarchy && c.enabledSelf);
}

void Scene::RunStarts() {
    // Start may enable or create more components; they start in this same pass
    for (size_t i = 0; i < pendingStart.size(); ++i) {
        Component* c = pendingStart[i];
        if (c->started || c->removed || !c->enableCalled) continue;
        c->started = true;
        c->Start();
    }
    // Entries disabled before their turn leave the list; EnableComponent adds them again later.
    std::erase_if(pendingStart, [](Component* c) { return c->started || c->removed || !c->enableCalled; });
}

void Scene::Tick(float dt) {
    const int steps = clock.BeginFrame(dt);
    for (auto& s : systems) s->PreUpdate(*this);
    AwakenPending();
    RunStarts();

    for (int step = 0; step < steps; ++step) {
        clock.AdvanceFixed();
        // The count is taken before the loop, so components created during the pass wait for a
        // later one; the index stays usable when the array grows.
        const size_t n = components.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = components[i];
            if (c->started && c->enableCalled && !c->removed) c->FixedUpdate();
        }
        for (auto& s : systems) s->FixedStep(*this, clock.FixedDeltaTime());
        routines.ResumeFixed(clock.Time() + clock.DeltaTime(), clock.FrameCount());
        // Objects made during the step are awake and started before the next step or Update.
        AwakenPending();
        RunStarts();
    }

    {
        const size_t n = components.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = components[i];
            if (c->started && c->enableCalled && !c->removed) c->Update();
        }
    }
    routines.ResumeFrame(clock.Time() + clock.DeltaTime(), clock.FrameCount());
    for (auto& s : systems) s->Update(*this, clock.DeltaTime());
    {
        const size_t n = components.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = components[i];
            if (c->started && c->enableCalled && !c->removed) c->LateUpdate();
        }
    }
    for (auto& s : systems) s->LateUpdate(*this, clock.DeltaTime());
    FreeDestroyed();
}

void Scene::Render() {
    for (auto& s : systems) s->Render(*this);
}

void Scene::FreeDestroyed() {
    // OnDestroy may destroy more; loop until quiet. Scene lists drop the components before their memory goes.
    while (!toFree.empty() || !componentsToFree.empty()) {
        // Taken out of the members so that an OnDestroy that destroys more fills fresh queues for
        // the next round.
        std::vector<Component*> comps;
        comps.swap(componentsToFree);
        std::vector<GameObject*> objs;
        objs.swap(toFree);
        for (Component* c : comps)
            if (c->awoken) c->OnDestroy();
        for (GameObject* o : objs) RunOnDestroy(*o);
        // These tests read each component, so they must run before its memory is released.
        std::erase_if(pendingStart, [](Component* c) { return c->removed; });
        std::erase_if(components, [](Component* c) { return c->removed; });
        for (Component* c : comps) {
            GameObject* owner = c->owner;
            if (owner->destroyed) continue; // freed with its object below
            std::erase_if(owner->components, [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        for (GameObject* o : objs) FreeObject(*o);
    }
}

void Scene::RunOnDestroy(GameObject& obj) {
    // children first, while the hierarchy is still intact
    for (GameObject* child : obj.children) RunOnDestroy(*child);
    for (size_t i = 0; i < obj.components.size(); ++i) {
        Component& c = *obj.components[i];
        // The removed test skips components that already had OnDestroy, from the loop over comps
        // or through a child that was destroyed on its own.
        if (!c.removed && c.awoken) c.OnDestroy();
    }
    for (auto& c : obj.components) c->removed = true;
}

void Scene::FreeObject(GameObject& obj) {
    for (GameObject* child : std::vector<GameObject*>(obj.children)) FreeObject(*child);
    auto& list = obj.parent ? obj.parent->children : roots;
    std::erase(list, &obj);
    std::erase(unborn, &obj);
    // Read now, because the reset below frees obj.
    const uint32_t index = obj.id.index;
    Slot& slot = slots[index];
    slot.obj.reset();
    // On wrap-around from 4294967295 the generation skips 0, which Get treats as invalid.
    if (++slot.generation == 0) slot.generation = 1;
    freeSlots.push_back(index);
}

void Scene::Clear() {
    if (clearing) return;
    clearing = true;
    for (GameObject* r : std::vector<GameObject*>(roots)) Destroy(*r);
    FreeDestroyed();
    clearing = false;
}

} // namespace figura::engine

namespace figura::engine {

// Roots may share a name: when the rest of the path is not found under one, the next match is
// tried. For "/A/B", first is "A" and "B" is looked up under that root.
GameObject* Scene::FindPath(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots) {
        if (r->destroyed || r->name != first) continue;
        if (slash == std::string_view::npos) return r;
        if (GameObject* o = r->FindPath(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

GameObject* Scene::Find(std::string_view name) const {
    for (GameObject* r : roots) {
        if (r->destroyed) continue;
        if (r->name == name) return r;
        if (GameObject* o = r->FindDescendant(name)) return o;
    }
    return nullptr;
}

namespace {
// Depth first, parent before children. A destroyed object ends the descent, and with firstOnly the
// first hit makes the remaining calls return at once.
void CollectTag(GameObject& o, std::string_view tag, std::vector<GameObject*>& out, bool firstOnly) {
    if (o.IsDestroyed() || (firstOnly && !out.empty())) return;
    if (o.ActiveInHierarchy() && o.CompareTag(tag)) out.push_back(&o);
    for (GameObject* c : o.Children()) CollectTag(*c, tag, out, firstOnly);
}
} // namespace

GameObject* Scene::FindWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* r : roots) CollectTag(*r, tag, out, true);
    return out.empty() ? nullptr : out.front();
}

std::vector<GameObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* r : roots) CollectTag(*r, tag, out, false);
    return out;
}

} // namespace figura::engine
