#pragma once

namespace figura::engine {

class ComponentRegistry;

/// Registers every interface component with its configured fields and operations, under these names:
/// Canvas, RectTransform, CanvasGroup, Graphic, Image, Text, Selectable, Button, Toggle, CellView,
/// RecyclingScroller. Bases are registered before the types that inherit their bindings.
void RegisterUiComponents(ComponentRegistry& registry);

} // namespace figura::engine
