/*
 * Registers the group's three settings as fields under their own names, and SetAlpha as an
 * operation that takes the alpha.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/assets/ComponentBindings.h"

namespace figura::engine {

void CanvasGroup::RegisterBindings(ComponentBindings<CanvasGroup>& b) {
    b.Field<&CanvasGroup::alpha>("alpha")
        .Field<&CanvasGroup::interactable>("interactable")
        .Field<&CanvasGroup::blocksRaycasts>("blocksRaycasts")
        .Operation<&CanvasGroup::SetAlpha>("SetAlpha");
}

} // namespace figura::engine
