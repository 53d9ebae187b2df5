#pragma once

#include "engine/core/Component.h"
#include "engine/ui/CellViewTemplate.h"
#include "engine/ui/IScrollerDataSource.h"
#include "game/select/LevelRowCellView.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace figura {

namespace engine {
class RecyclingScroller;
class Sprite;
template <class T> class ComponentBindings;
} // namespace engine

/// The level select screen: every level in rows of `numberOfCellsPerRow` buttons plus a cross-promotion
/// footer, drawn by the recycling scroller it feeds. Opened by the screens and popups through `instance`
/// (or UIController::listLevel); keep it on an active object and let `container` (a child) be what shows
/// and hides. Main thread only.
class ListLevel final : public engine::Component, public engine::IScrollerDataSource {
public:
    static inline ListLevel* instance = nullptr; ///< non-owning

    static constexpr float CELL_SIZE = 275.0f;
    /// Preview pictures decoded per frame while the list shows; the rest of the buttons get theirs on the
    /// next frames (an open happens under the screen fade, which hides the wait).
    static constexpr int ICON_DECODES_PER_FRAME = 2;
    /// While the list is closed, the pictures kept decoded are those within this many rows of a row it may
    /// open on (the first, the frontier's, the current level's); the rest are decoded when scrolled to.
    static constexpr int32_t ICON_ROWS_KEPT = 3;

    /// Root of the screen; shown by OnOpen, hidden by OnClose. Unset: this object.
    engine::ObjectRef container;
    /// One RowData per row, then one FooterData.
    LevelDataList _data;
    engine::ComponentRef<engine::RecyclingScroller> scroller;
    /// Makes a LevelRowCellView.
    engine::CellViewTemplate rowCellViewTemplate;
    /// Makes a CrossAdsCellView.
    engine::CellViewTemplate footerCellViewTemplate;
    int32_t numberOfCellsPerRow = 3;
    bool showing = false;

    void Awake() override;
    void Start() override;
    /// While the list is closed, decodes one missing preview picture near the rows it may open on per frame,
    /// so opening it later does not wait for them, and lets the far ones go; while it shows, fills the
    /// buttons whose picture was deferred.
    void Update() override;
    void OnDestroy() override;

    /// Shows the screen, refills it from the progress and jumps to the first row (scrollToFirst), the
    /// frontier's row (firstOpen) or the current level's row.
    void OnOpen(bool scrollToFirst, bool firstOpen);
    void OnClose();
    /// Back button: one fade at a time; its continuation goes back to the main menu.
    void OnClickBackToMainMenu();
    void OnBeginDrag();
    void LoadData();

    int GetNumberOfCells(engine::RecyclingScroller& scroller) override;
    float GetCellViewSize(engine::RecyclingScroller& scroller, int dataIndex) override;
    engine::CellView* GetCellView(engine::RecyclingScroller& scroller, int dataIndex, int cellIndex) override;

    /// The preview picture "Level_Icon/" + id, kept until the closed list lets it go; null when it is missing
    /// (one log line for the first missing picture of the run) or there is no asset system.
    [[nodiscard]] std::shared_ptr<const engine::Sprite> LevelIcon(int32_t id);
    /// LevelIcon when it is decoded already or this frame may still decode one; false (and `icon` untouched)
    /// when the decode waits for a later frame.
    [[nodiscard]] bool TryLevelIcon(int32_t id, std::shared_ptr<const engine::Sprite>& icon);
    /// The row the last OnOpen jumped to and its offsets (for tests and tools).
    [[nodiscard]] int32_t JumpRow() const { return jumpRow; }
    [[nodiscard]] float JumpOffset() const { return jumpOffset; }

    static void RegisterBindings(engine::ComponentBindings<ListLevel>& b);

private:
    void EnsureLoaded();
    void PrefetchIcons();
    [[nodiscard]] bool NearAnOpeningRow(int32_t id);
    [[nodiscard]] engine::GameObject& Container();
    [[nodiscard]] int32_t PerRow();

    bool loaded = false;
    bool backLatch = false;
    int32_t jumpRow = -1;
    float jumpOffset = 0.0f;
    std::vector<std::shared_ptr<const engine::Sprite>> icons;
    std::vector<bool> iconTried;
    bool reportedMissingIcon = false;
    int32_t prefetchNext = 1;
    int decodeBudget = ICON_DECODES_PER_FRAME;
    bool iconsPending = false;
};

} // namespace figura
