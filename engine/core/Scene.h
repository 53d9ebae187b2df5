#pragma once

#include "engine/core/AppState.h"
#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneSystem.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace figura::engine {

/// Owns every object, the clock, the routines and the engine systems, and runs the frame:
/// systems' PreUpdate (input), fixed steps (FixedUpdate, then physics with trigger reports), Update,
/// routines, systems' Update (tweens, animations), LateUpdate, then objects destroyed this frame are freed.
class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// Makes an object. It is "unborn": its components get no calls until Awaken (or the next frame start).
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    /// Creation pass for a freshly built hierarchy: Awake of every active component, then OnEnable of each;
    /// Start follows before their first update.
    void Awaken(GameObject& root);
    /// Destroys the object and its children: deactivated at once, freed at the end of the frame.
    void Destroy(GameObject& obj);
    void Destroy(Component& component);
    /// Destroys everything now (scene teardown), running OnDestroy.
    void Clear();

    /// One frame of `dt` seconds.
    void Tick(float dt);
    /// Draws through the systems' Render hooks.
    void Render();

    [[nodiscard]] GameObject* Get(ObjectId id) const;
    [[nodiscard]] const std::vector<GameObject*>& Roots() const { return roots; }
    /// "A/B/C" from the roots (a leading "/" is ignored).
    [[nodiscard]] GameObject* FindPath(std::string_view path) const;
    /// First object with this name, depth first over the roots.
    [[nodiscard]] GameObject* Find(std::string_view name) const;
    [[nodiscard]] GameObject* FindWithTag(std::string_view tag) const;
    [[nodiscard]] std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    template <class T> [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : components)
            if (auto* t = dynamic_cast<T*>(c); t && IsLive(*c, includeInactive)) return t;
        return nullptr;
    }
    template <class T> [[nodiscard]] std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components)
            if (auto* t = dynamic_cast<T*>(c); t && IsLive(*c, includeInactive)) out.push_back(t);
        return out;
    }
    /// Every live component, in creation order.
    [[nodiscard]] const std::vector<Component*>& AllComponents() const { return components; }

    template <class T, class... A> T& AddSystem(A&&... args) {
        auto s = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *s;
        systemIndex[std::type_index(typeid(T))] = s.get();
        systems.push_back(std::move(s));
        return ref;
    }
    template <class T> [[nodiscard]] T* GetSystem() const {
        auto it = systemIndex.find(std::type_index(typeid(T)));
        return it == systemIndex.end() ? nullptr : static_cast<T*>(it->second);
    }

    Clock clock;
    Random random;
    /// Foreground and background moves of the application (window focus, or a stand-in's simulated switch).
    AppStateNotifier appState;
    RoutineScheduler routines;

private:
    friend class GameObject;
    friend class Component;

    bool IsLive(const Component& c, bool includeInactive) const;
    void RegisterComponent(GameObject& obj, Component& c);
    void AwakenObject(GameObject& obj, std::vector<Component*>& enableQueue);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void OnActivationChanged(GameObject& obj, bool nowActive);
    void MarkDestroyed(GameObject& obj);
    void AwakenPending();
    void RunStarts();
    void FreeDestroyed();
    void RunOnDestroy(GameObject& obj);
    void FreeObject(GameObject& obj);

    struct Slot {
        std::unique_ptr<GameObject> obj;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    std::vector<GameObject*> roots;
    std::vector<Component*> components;
    std::vector<Component*> pendingStart;
    std::vector<GameObject*> unborn;
    std::vector<GameObject*> toFree;
    std::vector<Component*> componentsToFree;
    std::vector<std::unique_ptr<SceneSystem>> systems;
    std::map<std::type_index, SceneSystem*> systemIndex;
    uint32_t nextSerial = 1;
    bool clearing = false;
};

} // namespace figura::engine
