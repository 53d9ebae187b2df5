/*
 * Binds a view's cell index as state, not as a field.
 */
#include "engine/ui/CellView.h"

#include "engine/assets/ComponentBindings.h"

namespace figura::engine {

void CellView::RegisterBindings(ComponentBindings<CellView>& b) { b.State<&CellView::cellIndex>("cellIndex"); }

} // namespace figura::engine
