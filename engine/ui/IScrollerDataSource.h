#pragma once

namespace figura::engine {

class CellView;
class RecyclingScroller;

/// What a RecyclingScroller asks of the game. Sizes are in canvas units along the scroll direction.
/// GetCellView should take a view with scroller.GetCellView(template) (recycled or new), fill it and
/// return it; null leaves the cell empty.
class IScrollerDataSource {
public:
    virtual ~IScrollerDataSource() = default;
    virtual int GetNumberOfCells(RecyclingScroller& scroller) = 0;
    virtual float GetCellViewSize(RecyclingScroller& scroller, int dataIndex) = 0;
    virtual CellView* GetCellView(RecyclingScroller& scroller, int dataIndex, int cellIndex) = 0;
};

} // namespace figura::engine
