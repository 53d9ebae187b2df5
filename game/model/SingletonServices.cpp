/*
 * Keeps the home scene pointer from outliving its scene: Set plants a guard system in the scene,
 * and the guard's destructor clears the pointer.
 */
#include "game/model/SingletonServices.h"

#include "engine/core/SceneSystem.h"

namespace figura {

namespace {

// Lives and dies with the home scene.
class HomeSceneGuard final : public engine::SceneSystem {
public:
    explicit HomeSceneGuard(engine::Scene& s) : scene(&s) {}
    ~HomeSceneGuard() override {
        // If another scene became the home meanwhile, the newer pointer stays.
        if (SingletonServicesScene::Is(scene)) SingletonServicesScene::Set(nullptr);
    }

private:
    engine::Scene* scene;
};

} // namespace

void SingletonServicesScene::Set(engine::Scene* scene) {
    current = scene;
    if (scene && !scene->GetSystem<HomeSceneGuard>()) scene->AddSystem<HomeSceneGuard>(*scene);
}

} // namespace figura
