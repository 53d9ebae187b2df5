/*
 * Starts the cross-promotion panel with the view object and, on each SetData, notes which cell of
 * which list it stands for.
 */
#include "game/select/CrossAdsCellView.h"

#include "engine/assets/ComponentBindings.h"

namespace figura {

using namespace engine;

void CrossAdsCellView::Start() {
    // once per view object, not on every recycling
    if (CrossAdsPlace* ads = crossAds.Get()) ads->ShowCrossAds();
}

void CrossAdsCellView::SetData(const LevelDataList& list, int32_t index) {
    // The address alone is kept; no record is copied.
    data = &list;
    startingIndex = index;
}

void CrossAdsCellView::RegisterBindings(ComponentBindings<CrossAdsCellView>& b) {
    b.Inherit<CellView>().Field<&CrossAdsCellView::crossAds>("crossAds");
}

} // namespace figura
