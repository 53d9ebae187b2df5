/*
 * Registers TweenAnimation under the name "TweenAnimation" in the registry the caller passes in.
 */
#include "engine/tween/TweenComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/tween/TweenAnimation.h"

namespace figura::engine {

void RegisterTweenComponents(ComponentRegistry& registry) { registry.Register<TweenAnimation>("TweenAnimation"); }

} // namespace figura::engine
