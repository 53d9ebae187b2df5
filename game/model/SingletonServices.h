#pragma once

#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

namespace figura {

/// The game's home scene: the one service objects are found in or created through when `Instance()` is
/// asked without a scene. Set by the app (and test fixtures); may be null. It is forgotten by itself when
/// that scene is destroyed, so no service reaches a scene that is gone.
class SingletonServicesScene {
public:
    static void Set(engine::Scene* scene);
    [[nodiscard]] static engine::Scene* Get() { return current; }
    [[nodiscard]] static bool Is(const engine::Scene* scene) { return scene && scene == current; }

private:
    static inline engine::Scene* current = nullptr;
};

/// Base of the long-lived service components (T derives from SingletonServices<T>). `Instance` finds the
/// live T in the scene or creates an object named after T holding one; the first registered T serves for
/// the whole run and a later one destroys its own object when it is created. Once the registered T is
/// destroyed (the game is quitting) no new one is made: Instance returns null with a warning.
/// The game has one scene, so "surviving scene changes" needs nothing beyond the scene keeping the object.
/// Derived classes that override Awake or OnDestroy call the base first; after Awake, a duplicate is told by
/// IsDuplicate() and must do nothing more. Main thread; find-or-create is also guarded by a lock.
template <class T> class SingletonServices : public engine::Component {
public:
    /// The registered service, found or created in `scene`; null (and a warning) after quitting started.
    static T* Instance(engine::Scene& scene) { return Resolve(&scene); }
    /// Same, in the scene given to SingletonServicesScene; null with one log line when a service has to be
    /// made and no scene was given.
    static T* Instance() { return Resolve(SingletonServicesScene::Get()); }

    /// True once the registered service was destroyed.
    [[nodiscard]] static bool IsApplicationQuitting() { return applicationIsQuitting; }
    /// Forgets the registered service and the quitting mark (test fixtures and a fresh run, after the scene
    /// that held the service is gone).
    static void ResetStatics() {
        std::lock_guard lock(lockObject);
        instance = nullptr;
        applicationIsQuitting = false;
    }

    void Awake() override {
        if (!engine::ClaimInstance(instance, static_cast<T&>(*this))) {
            duplicate = true;
            engine::Log::Info("a second '{}' was created; its object is destroyed", ShortName());
            GetScene().Destroy(Owner());
        }
    }
    void OnDestroy() override {
        if (instance != static_cast<T*>(this)) return;
        engine::ReleaseInstance(instance, static_cast<T&>(*this));
        applicationIsQuitting = true;
    }

protected:
    /// This component found another one registered when it was created; its object is being destroyed.
    [[nodiscard]] bool IsDuplicate() const { return duplicate; }

private:
    static T* Resolve(engine::Scene* scene) {
        if (applicationIsQuitting) {
            engine::Log::Warn("[Singleton] Instance '{}' already destroyed on application quit. Won't create again - "
                              "returning null.",
                              FullName());
            return nullptr;
        }
        if (instance) return instance;
        if (!scene) {
            engine::Log::Error("service '{}' asked for before a scene was set; returning null", FullName());
            return nullptr;
        }
        T* created = nullptr;
        {
            std::lock_guard lock(lockObject);
            if (!instance) {
                if (T* found = scene->template FindObjectOfType<T>()) {
                    instance = found;
                } else {
                    engine::GameObject& holder = scene->CreateObject(ShortName());
                    created = &holder.template AddComponent<T>();
                    instance = created;
                }
            }
        }
        // outside the lock: T's own Awake may ask for other services
        if (created) scene->Awaken(created->Owner());
        return instance;
    }
    static std::string FullName() {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                    std::free);
        return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
    }
    static std::string ShortName() {
        std::string full = FullName();
        const size_t colon = full.rfind("::");
        return colon == std::string::npos ? full : full.substr(colon + 2);
    }

    static inline T* instance = nullptr;
    static inline std::mutex lockObject;
    static inline bool applicationIsQuitting = false;
    bool duplicate = false;
};

} // namespace figura
