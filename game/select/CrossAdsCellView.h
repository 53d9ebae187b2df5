#pragma once

#include "engine/ui/CellView.h"
#include "game/model/CrossAdsPlace.h"
#include "game/select/LevelRowCellView.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// The last cell of the level list: shows the cross-promotion panel once, when the view first starts.
class CrossAdsCellView final : public engine::CellView {
public:
    engine::ComponentRef<CrossAdsPlace> crossAds;

    void Start() override;
    void SetData(const LevelDataList& data, int32_t startingIndex);

    static void RegisterBindings(engine::ComponentBindings<CrossAdsCellView>& b);

private:
    const LevelDataList* data = nullptr;
    int32_t startingIndex = 0;
};

} // namespace figura
