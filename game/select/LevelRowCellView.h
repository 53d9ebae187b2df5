#pragma once

#include "engine/ui/CellView.h"
#include "game/select/LevelData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

class LevelCellView;

/// The cell list a row or footer view was filled from: non-owning, valid while its ListLevel lives.
using LevelDataList = std::vector<std::unique_ptr<Data>>;

/// A row of level buttons in the level list.
class LevelRowCellView final : public engine::CellView {
public:
    /// The buttons of one row, left to right (configured on the template).
    std::vector<engine::ComponentRef<LevelCellView>> rowCellViews;

    /// Stores the list and the row index, then shows levels L × startingIndex + 1 .. + L.
    void SetData(const LevelDataList& data, int32_t startingIndex);

    [[nodiscard]] const LevelDataList* DataList() const { return data; }
    [[nodiscard]] int32_t StartingIndex() const { return startingIndex; }

    static void RegisterBindings(engine::ComponentBindings<LevelRowCellView>& b);

private:
    const LevelDataList* data = nullptr;
    int32_t startingIndex = 0;
};

} // namespace figura
