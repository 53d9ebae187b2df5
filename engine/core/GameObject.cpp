/*
 * Implements weak object references, the transform tree and the object hierarchy. Transforms store
 * local values and rebuild world matrices on demand; a change marks the whole subtree dirty.
 * Parent links and child lists, with the scene's roots for parentless objects, must stay in step,
 * as lookups walk down one and world values walk up the other. Activation spreads down the same
 * tree and reports each change to the scene.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace figura::engine {

ObjectRef::ObjectRef(GameObject* obj) {
    if (obj) {
        scene = &obj->GetScene();
        id = obj->Id();
    }
}

// An object marked destroyed but not yet freed already reads as null.
GameObject* ObjectRef::Get() const {
    if (!scene) return nullptr;
    GameObject* o = scene->Get(id);
    return (o && !o->IsDestroyed()) ? o : nullptr;
}

// --- Transform ---

void Transform::SetLocalPosition(Vec2 p) {
    if (!IsFinite(p)) {
        Log::Warn("non-finite position ignored on \"{}\"", owner->Name());
        return;
    }
    localPosition = p;
    MarkDirty();
}

void Transform::SetLocalRotation(float degrees) {
    if (!std::isfinite(degrees)) return;
    localRotation = degrees;
    MarkDirty();
}

void Transform::SetLocalScale(Vec2 s) {
    if (!IsFinite(s)) return;
    localScale = s;
    MarkDirty();
}

// Rebuilds at most once per change, pulling dirty ancestors up to date by recursion. The parent
// matrix stands on the left so the local transform applies first.
const Mat23& Transform::LocalToWorld() const {
    if (dirty) {
        const Mat23 local = Mat23::FromTRS(localPosition, localRotation, localScale);
        world = owner->parent ? owner->parent->transform.LocalToWorld() * local : local;
        dirty = false;
    }
    return world;
}

Vec2 Transform::Position() const {
    const Mat23& m = LocalToWorld();
    return {m.tx, m.ty};
}

// Sums the angles without wrapping: 350 under a parent at 20 gives 370.
float Transform::Rotation() const {
    float r = localRotation;
    for (GameObject* p = owner->parent; p; p = p->parent) r += p->transform.localRotation;
    return r;
}

// Multiplies scales axis by axis and leaves rotation out.
Vec2 Transform::LossyScale() const {
    Vec2 s = localScale;
    for (GameObject* p = owner->parent; p; p = p->parent)
        s = {s.x * p->transform.localScale.x, s.y * p->transform.localScale.y};
    return s;
}

void Transform::SetPosition(Vec2 w) {
    if (!IsFinite(w)) {
        Log::Warn("non-finite position ignored on \"{}\"", owner->Name());
        return;
    }
    SetLocalPosition(owner->parent ? owner->parent->transform.InverseTransformPoint(w) : w);
}

void Transform::SetRotation(float worldDegrees) {
    const float parentRot = owner->parent ? owner->parent->transform.Rotation() : 0.0f;
    SetLocalRotation(worldDegrees - parentRot);
}

// Own counter plus those of all ancestors. Moving a direct parent adds 2, as MarkDirty raises the
// child's counter as well.
uint64_t Transform::Version() const {
    // a parent's change moves us too
    uint64_t v = version;
    for (GameObject* p = owner->parent; p; p = p->parent) v += p->transform.version;
    return v;
}

// Does not stop at nodes already dirty, so every descendant's counter rises on each change.
void Transform::MarkDirty() {
    ++version;
    dirty = true;
    for (GameObject* c : owner->children) c->transform.MarkDirty();
}

// --- GameObject ---

GameObject::GameObject(Scene& scene, ObjectId id, std::string name)
    : transform(*this), scene(&scene), id(id), name(std::move(name)) {}

// Defined here, where Component is a complete type that the owning pointers can delete.
GameObject::~GameObject() = default;

bool GameObject::IsRemoved(const Component& c) { return c.removed; }

void GameObject::SetActive(bool active) {
    if (destroyed || activeSelf == active) return;
    activeSelf = active;
    // Before birth only the flag is stored; no activation change is reported.
    if (!born) return;
    const bool parentActive = parent ? parent->activeInHierarchy : true;
    UpdateActiveInHierarchy(parentActive);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf && !destroyed;
    // An unchanged result ends the walk: a child switched off on its own stays off, and its
    // subtree is not visited.
    if (now == activeInHierarchy) return;
    if (now) {
        activeInHierarchy = true;
        scene->OnActivationChanged(*this, true);
        // Walks a copy, as callbacks may add, remove or reorder children.
        for (GameObject* c : std::vector<GameObject*>(children)) c->UpdateActiveInHierarchy(true);
    } else {
        // children first, so a child's OnDisable still sees its parent active-in-hierarchy as false already
        activeInHierarchy = false;
        for (GameObject* c : std::vector<GameObject*>(children)) c->UpdateActiveInHierarchy(false);
        scene->OnActivationChanged(*this, false);
    }
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent) return;
    // Starts at newParent itself, so parenting to itself is refused too. A cycle would make the
    // upward walks endless.
    for (GameObject* p = newParent; p; p = p->parent)
        if (p == this) {
            Log::Warn("cannot parent \"{}\" under its own child", name);
            return;
        }
    // World values are read before the link changes, since they depend on the old parent.
    const Vec2 wp = transform.Position();
    const float wr = transform.Rotation();
    const Vec2 ws = transform.LossyScale();
    auto& fromList = parent ? parent->children : scene->roots;
    std::erase(fromList, this);
    parent = newParent;
    (newParent ? newParent->children : scene->roots).push_back(this);
    transform.MarkDirty();
    if (worldPositionStays) {
        transform.SetPosition(wp);
        transform.SetRotation(wr);
        // World scale 6 under a parent of 2 gives local 3. On an axis where the parent's scale is
        // 0, the world value is used as it is, avoiding a division by zero.
        const Vec2 ps = newParent ? newParent->transform.LossyScale() : Vec2{1, 1};
        transform.SetLocalScale({ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y});
    }
    if (born) UpdateActiveInHierarchy(newParent ? newParent->activeInHierarchy : true);
}

GameObject* GameObject::FindChild(std::string_view n) const {
    for (GameObject* c : children)
        if (c->name == n && !c->destroyed) return c;
    return nullptr;
}

// Empty parts and "." are skipped, so "/a//b" equals "a/b" and an empty path gives this object.
// The first part not found ends the loop with null.
GameObject* GameObject::FindPath(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".") cur = cur->FindChild(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

// Depth first: a child's whole subtree is searched before its next sibling. Destroyed children are
// skipped with all below them.
GameObject* GameObject::FindDescendant(std::string_view n) const {
    for (GameObject* c : children) {
        if (c->destroyed) continue;
        if (c->name == n) return c;
        if (GameObject* d = c->FindDescendant(n)) return d;
    }
    return nullptr;
}

std::string GameObject::Path() const {
    std::string p = name;
    for (const GameObject* o = parent; o; o = o->parent) p = o->name + "/" + p;
    return p;
}

int GameObject::SiblingIndex() const {
    const auto& list = parent ? parent->children : scene->roots;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void GameObject::SetSiblingIndex(int index) {
    auto& list = parent ? parent->children : scene->roots;
    // Removed first, so the index counts the remaining siblings: moving the first of three to 1
    // makes it second, and 9 is clamped to 2, the end.
    std::erase(list, this);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    // The reference is taken before the move empties the pointer. Owner and list are set before
    // registration, so the scene sees the component attached.
    Component& c = *component;
    c.owner = this;
    components.push_back(std::move(component));
    scene->RegisterComponent(*this, c);
    return c;
}

// Skips removed components, so a ComponentRef reads null while the component is still in the list.
Component* GameObject::FindComponentBySerial(uint32_t serial) const {
    for (const auto& c : components)
        if (c->serial == serial && !c->removed) return c.get();
    return nullptr;
}

} // namespace figura::engine
