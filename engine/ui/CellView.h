#pragma once

#include "engine/core/Component.h"

#include <cstdint>

namespace figura::engine {

template <class T> class ComponentBindings;

/// The component on the root of every view a RecyclingScroller shows. Game views derive from it and fill
/// themselves when the data source hands them out.
class CellView : public Component {
public:
    /// Index of the cell this view shows, or -1 while it waits in the recycle pool.
    [[nodiscard]] int CellIndex() const { return cellIndex; }
    [[nodiscard]] int DataIndex() const { return cellIndex; }
    [[nodiscard]] uint32_t TemplateId() const { return templateId; }

    /// Called when the scroller takes the view out of sight; the default does nothing.
    virtual void OnRecycled() {}

    static void RegisterBindings(ComponentBindings<CellView>& b);

private:
    friend class RecyclingScroller;
    int cellIndex = -1;
    uint32_t templateId = 0;
};

} // namespace figura::engine
