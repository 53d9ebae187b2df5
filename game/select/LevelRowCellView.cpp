/*
 * Fills one row of level buttons: from the row's cell index it works out each button's level
 * number and passes it on, leaving looks and hiding to the buttons.
 */
#include "game/select/LevelRowCellView.h"

#include "engine/assets/ComponentBindings.h"
#include "game/select/LevelCellView.h"
#include "game/select/LevelData.h"

namespace figura {

using namespace engine;

void LevelRowCellView::SetData(const LevelDataList& list, int32_t index) {
    data = &list;
    startingIndex = index;
    const Data* record =
        index >= 0 && index < static_cast<int32_t>(list.size()) ? list[static_cast<size_t>(index)].get() : nullptr;
    const auto perRow = static_cast<int32_t>(rowCellViews.size());
    // Row index 4 with three buttons gives 3 * 4 + 1 up to 3 * 4 + 3, so levels 13 to 15.
    for (int32_t i = 0; i < perRow; ++i)
        if (LevelCellView* cell = rowCellViews[static_cast<size_t>(i)].Get())
            cell->SetData(record, perRow * startingIndex + i + 1);
}

void LevelRowCellView::RegisterBindings(ComponentBindings<LevelRowCellView>& b) {
    b.Inherit<CellView>().Field<&LevelRowCellView::rowCellViews>("rowCellViews");
}

} // namespace figura
