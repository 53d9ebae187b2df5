#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace figura::engine {

class Scene;
class GameObject;
class Component;

struct ObjectTag {};
using ObjectId = Handle<ObjectTag>;

/// Weak reference to a scene object. Reads as none once the object is destroyed (even before the end of the
/// frame frees it) or when it never pointed anywhere.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(Scene* scene, ObjectId id) : scene(scene), id(id) {}
    ObjectRef(GameObject* obj); // NOLINT: implicit from a live object is the common case

    [[nodiscard]] GameObject* Get() const;
    [[nodiscard]] bool IsValid() const { return Get() != nullptr; }
    explicit operator bool() const { return IsValid(); }
    GameObject* operator->() const { return Get(); }
    [[nodiscard]] ObjectId Id() const { return id; }
    bool operator==(const ObjectRef& o) const { return scene == o.scene && id == o.id; }

private:
    Scene* scene = nullptr;
    ObjectId id;
};

/// Position, rotation (degrees, counter-clockwise) and scale of an object relative to its parent.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner(&owner) {}

    [[nodiscard]] Vec2 LocalPosition() const { return localPosition; }
    [[nodiscard]] float LocalRotation() const { return localRotation; }
    [[nodiscard]] Vec2 LocalScale() const { return localScale; }
    void SetLocalPosition(Vec2 p);
    void SetLocalRotation(float degrees);
    void SetLocalScale(Vec2 s);

    [[nodiscard]] Vec2 Position() const;
    [[nodiscard]] float Rotation() const;
    /// World scale, ignoring skew.
    [[nodiscard]] Vec2 LossyScale() const;
    void SetPosition(Vec2 world);
    void SetRotation(float worldDegrees);

    [[nodiscard]] const Mat23& LocalToWorld() const;
    [[nodiscard]] Mat23 WorldToLocal() const { return LocalToWorld().Inverse(); }
    [[nodiscard]] Vec2 TransformPoint(Vec2 local) const { return LocalToWorld().Apply(local); }
    [[nodiscard]] Vec2 InverseTransformPoint(Vec2 world) const { return WorldToLocal().Apply(world); }

    /// Bumped whenever this transform's world matrix may have changed (for caches such as the broad phase).
    [[nodiscard]] uint64_t Version() const;

private:
    friend class GameObject;
    void MarkDirty();

    GameObject* owner;
    Vec2 localPosition{};
    float localRotation = 0.0f;
    Vec2 localScale{1.0f, 1.0f};
    mutable Mat23 world{};
    mutable bool dirty = true;
    uint64_t version = 1;
};

/// A scene object: name, tag, layer, activation, transform, components and children. Owned by the Scene.
class GameObject {
public:
    GameObject(Scene& scene, ObjectId id, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Transform transform;

    [[nodiscard]] const std::string& Name() const { return name; }
    void SetName(std::string n) { name = std::move(n); }
    [[nodiscard]] const std::string& Tag() const { return tag; }
    void SetTag(std::string t) { tag = std::move(t); }
    [[nodiscard]] bool CompareTag(std::string_view t) const { return tag == t; }
    /// Layer index 0..31 (see Layers).
    [[nodiscard]] int Layer() const { return layer; }
    void SetLayer(int l) { layer = l; }

    [[nodiscard]] bool ActiveSelf() const { return activeSelf; }
    [[nodiscard]] bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool active);
    [[nodiscard]] bool IsDestroyed() const { return destroyed; }

    [[nodiscard]] Scene& GetScene() const { return *scene; }
    [[nodiscard]] ObjectId Id() const { return id; }
    [[nodiscard]] ObjectRef Ref() const { return {scene, id}; }

    [[nodiscard]] GameObject* Parent() const { return parent; }
    /// Re-parents; keeps the world pose when worldPositionStays. Null makes it a root.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    [[nodiscard]] const std::vector<GameObject*>& Children() const { return children; }
    [[nodiscard]] GameObject* FindChild(std::string_view name) const;
    /// Path below this object, "A/B/C".
    [[nodiscard]] GameObject* FindPath(std::string_view path) const;
    /// Depth-first search of the whole subtree (not this object) by name.
    [[nodiscard]] GameObject* FindDescendant(std::string_view name) const;
    /// "Root/Child/Leaf" from the scene root.
    [[nodiscard]] std::string Path() const;
    [[nodiscard]] int SiblingIndex() const;
    void SetSiblingIndex(int index);

    template <class T, class... A> T& AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        AddComponent(std::move(c));
        return ref;
    }
    Component& AddComponent(std::unique_ptr<Component> component);

    template <class T> [[nodiscard]] T* GetComponent() const {
        for (const auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsRemoved(*c)) return t;
        return nullptr;
    }
    template <class T> [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
        if (T* t = GetComponent<T>()) return t;
        for (GameObject* ch : children)
            if (includeInactive || ch->ActiveInHierarchy())
                if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        for (const auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsRemoved(*c)) out.push_back(t);
        for (GameObject* ch : children)
            if (includeInactive || ch->ActiveInHierarchy()) ch->GetComponentsInChildren(out, includeInactive);
    }
    template <class T> [[nodiscard]] T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
    [[nodiscard]] Component* FindComponentBySerial(uint32_t serial) const;

private:
    friend class Scene;
    friend class Transform;
    static bool IsRemoved(const Component& c);
    void UpdateActiveInHierarchy(bool parentActive);

    Scene* scene;
    ObjectId id;
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool activeSelf = true;
    bool activeInHierarchy = false; // set when born
    bool born = false;
    bool destroyed = false;
    GameObject* parent = nullptr;
    std::vector<GameObject*> children;
    std::vector<std::unique_ptr<Component>> components;
};

} // namespace figura::engine
