#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

#include <cstdint>

namespace figura::engine {

class Collider2D;
class Scene;

/// Base of every behaviour attached to a GameObject. The engine calls, in order: Awake when the object is
/// first active, OnEnable, Start before the first update, then Update / FixedUpdate / LateUpdate while
/// active and enabled, OnDisable on deactivation, OnDestroy when the object is freed at the end of a frame.
class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// Trigger contacts, delivered after each fixed step; `other` is valid for the call only.
    virtual void OnTriggerEnter2D(Collider2D& other) { (void)other; }
    virtual void OnTriggerStay2D(Collider2D& other) { (void)other; }
    virtual void OnTriggerExit2D(Collider2D& other) { (void)other; }

    [[nodiscard]] GameObject& Owner() const { return *owner; }
    [[nodiscard]] Transform& GetTransform() const { return owner->transform; }
    [[nodiscard]] Scene& GetScene() const { return owner->GetScene(); }
    template <class T> [[nodiscard]] T* GetComponent() const { return owner->GetComponent<T>(); }

    [[nodiscard]] bool Enabled() const { return enabledSelf; }
    void SetEnabled(bool enabled);
    [[nodiscard]] bool IsActiveAndEnabled() const;
    /// Unique per scene; with the owner's ref it forms a ComponentRef.
    [[nodiscard]] uint32_t Serial() const { return serial; }

    /// Starts a timed routine owned by this component: it runs at once up to its first wait, then from the
    /// frame loop. Refused (null handle, one log line) when the object is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    /// Time helpers (seconds) from the scene clock.
    [[nodiscard]] float DeltaTime() const;
    [[nodiscard]] double Time() const;

private:
    friend class Scene;
    friend class GameObject;
    GameObject* owner = nullptr;
    uint32_t serial = 0;
    bool enabledSelf = true;
    bool awoken = false;
    bool started = false;
    bool enableCalled = false; // OnEnable delivered and not yet balanced by OnDisable
    bool removed = false;
};

/// Weak reference to a component of type T: the owner's ref plus the component's serial.
template <class T> class ComponentRef {
public:
    ComponentRef() = default;
    ComponentRef(T* c) { // NOLINT: implicit from a live component
        if (c) {
            obj = c->Owner().Ref();
            serial = c->Serial();
        }
    }
    [[nodiscard]] T* Get() const {
        GameObject* o = obj.Get();
        return o ? static_cast<T*>(o->FindComponentBySerial(serial)) : nullptr;
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    [[nodiscard]] ObjectRef Object() const { return obj; }
    bool operator==(const ComponentRef& o) const { return obj == o.obj && serial == o.serial; }

private:
    ObjectRef obj;
    uint32_t serial = 0;
};

} // namespace figura::engine
