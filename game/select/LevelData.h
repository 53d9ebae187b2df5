#pragma once

#include <cstdint>

namespace figura {

/// A cell record of the level list; only its type matters to the views.
class Data {
public:
    virtual ~Data() = default;
};

/// A row of level buttons.
class RowData final : public Data {
public:
    explicit RowData(int32_t idRow = 0) : idRow(idRow) {}
    /// The row's number counted from 1.
    int32_t idRow = 0;
};

/// The last cell: the cross-promotion panel.
class FooterData final : public Data {};

} // namespace figura
