#pragma once

namespace figura::engine {

class Scene;
class GameObject;

/// An engine service that lives with a scene (physics, tweens, input, audio, drawing, assets). Hooks run in
/// the order the systems were added.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    /// Start of the frame, before any component code (input is read here).
    virtual void PreUpdate(Scene& scene) { (void)scene; }
    /// After the components' FixedUpdate of one fixed step.
    virtual void FixedStep(Scene& scene, float dt) {
        (void)scene;
        (void)dt;
    }
    /// After the components' Update and the routines (tweens and animations advance here).
    virtual void Update(Scene& scene, float dt) {
        (void)scene;
        (void)dt;
    }
    /// After the components' LateUpdate.
    virtual void LateUpdate(Scene& scene, float dt) {
        (void)scene;
        (void)dt;
    }
    virtual void Render(Scene& scene) { (void)scene; }
    /// The object just left the active hierarchy (it may be about to be destroyed).
    virtual void OnObjectDeactivated(GameObject& obj) { (void)obj; }
    /// The object was destroyed; it is freed at the end of the frame. Drop anything bound to it.
    virtual void OnObjectDestroyed(GameObject& obj) { (void)obj; }
};

} // namespace figura::engine
