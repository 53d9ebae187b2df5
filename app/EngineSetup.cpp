#include "app/EngineSetup.h"

#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderModule.h"

namespace figura {

using namespace engine;

void RegisterEngine(ComponentRegistry& registry) { RegisterRenderComponents(registry); }

void RegisterEngineLoaders(Assets& assets) { RegisterRenderLoaders(assets); }

void AddEngineSystems(Scene& scene, bool headless) {
    (void)scene;
    (void)headless;
}

} // namespace figura
