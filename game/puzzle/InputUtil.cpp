/*
 * Answers two questions about the interface under the pointer by casting afresh at Input's current
 * position on each call; one accepts any hit, the other needs a hit on a particular layer.
 */
#include "game/puzzle/InputUtil.h"

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace figura {

using namespace engine;

bool InputUtil::CheckTouchUI(Scene& scene) {
    auto* input = scene.GetSystem<Input>();
    auto* events = scene.GetSystem<EventSystem>();
    if (!input || !events) return false;
    return !events->RaycastAll(input->PointerScreenPosition()).empty();
}

bool InputUtil::IsPointerOverUIElement(Scene& scene) {
    auto* input = scene.GetSystem<Input>();
    auto* events = scene.GetSystem<EventSystem>();
    if (!input || !events) return false;
    // Hits that carry no object are passed over.
    for (const RaycastHit& hit : events->RaycastAll(input->PointerScreenPosition()))
        if (hit.object && hit.object->Layer() == Layers::DONT_DRAW) return true;
    return false;
}

} // namespace figura
