/*
 * Fills three containers that the caller owns: a registry with the engine's component types, an
 * asset store with its loaders, and a scene with its systems. The functions share no state, but
 * their order matters to the caller. The scene must already hold Assets when its systems are
 * added, because the audio system is built with the pointer looked up there.
 */
#include "app/EngineSetup.h"

#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/particles/ParticleComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderModule.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonComponents.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/skeleton/SkeletonSystem.h"
#include "engine/tween/TweenComponents.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/video/VideoSystem.h"

namespace figura {

using namespace engine;

void RegisterEngine(ComponentRegistry& registry) {
    RegisterRenderComponents(registry);
    RegisterPhysicsComponents(registry);
    RegisterTweenComponents(registry);
    RegisterUiComponents(registry);
    RegisterAudioComponents(registry);
    RegisterParticleComponents(registry);
    RegisterSkeletonComponents(registry);
}

void RegisterEngineLoaders(Assets& assets) {
    RegisterRenderLoaders(assets);
    RegisterSkeletonLoaders(assets);
}

void AddEngineSystems(Scene& scene, bool headless) {
    // hooks run in this order: UI events read the pointer after Input, skeletons pose after tweens moved them
    scene.AddSystem<EventSystem>();
    scene.AddSystem<PhysicsWorld>();
    // The reference is kept so that the fade targets are registered on the system just added to
    // this scene. Registration is by component type, not by object, so it is done once, before any
    // object exists.
    auto& tweens = scene.AddSystem<TweenSystem>();
    tweens.RegisterFadeTarget<SpriteRenderer>();
    tweens.RegisterFadeTarget<Image>();
    tweens.RegisterFadeTarget<Text>();
    tweens.RegisterFadeTarget<CanvasGroup>();
    scene.AddSystem<SkeletonSystem>();
    // The flag does not always mean that there is no window: GameApp also passes true for a
    // windowed run with silent audio, and the video system below then gets the same value.
    scene.AddSystem<AudioSystem>(AudioSystem::CreateBackend(headless), scene.GetSystem<Assets>());
    scene.AddSystem<VideoSystem>(headless);
}

} // namespace figura
