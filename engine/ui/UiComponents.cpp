/*
 * Gathers the registration of the interface component types into one call that ties each type to
 * its name in the registry. A new type needs a line here, below the type whose bindings it
 * inherits.
 */
#include "engine/ui/UiComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CellView.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RecyclingScroller.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace figura::engine {

void RegisterUiComponents(ComponentRegistry& registry) {
    registry.Register<Canvas>("Canvas");
    registry.Register<RectTransform>("RectTransform");
    registry.Register<CanvasGroup>("CanvasGroup");
    registry.Register<Graphic>("Graphic");
    registry.Register<Image>("Image");
    // Stays below Graphic, whose bindings Text pulls in through Inherit.
    registry.Register<Text>("Text");
    registry.Register<Selectable>("Selectable");
    registry.Register<Button>("Button");
    // Stays below Selectable for the same reason.
    registry.Register<Toggle>("Toggle");
    registry.Register<CellView>("CellView");
    registry.Register<RecyclingScroller>("RecyclingScroller");
}

} // namespace figura::engine
