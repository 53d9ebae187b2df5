// The cell list never changes after start (the level count is fixed). Every open reloads the scroller so
// the visible buttons are refilled from the current progress, then jumps: a row is centred only when at
// least N rows follow it, otherwise the list shows its end.
#include "game/select/ListLevel.h"

#include "engine/assets/Assets.h"
#include "engine/assets/ComponentBindings.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/ui/RecyclingScroller.h"
#include "game/model/LevelModel.h"
#include "game/model/SectionSettings.h"
#include "game/model/SoundCue.h"
#include "game/select/CrossAdsCellView.h"
#include "game/select/LevelCellView.h"
#include "game/select/LevelData.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

namespace figura {

using namespace engine;

// Level buttons reach the list through this static instance, both for their pictures and to learn
// whether the list is showing.
void ListLevel::Awake() { ClaimInstance(instance, *this); }

void ListLevel::Start() { EnsureLoaded(); }

// Each frame renews the decode budget. While hidden, the list prepares pictures ahead of the next
// open; while showing, it only serves visible buttons whose picture was put off.
void ListLevel::Update() {
    decodeBudget = ICON_DECODES_PER_FRAME;
    if (!showing) {
        PrefetchIcons();
        return;
    }
    RecyclingScroller* s = scroller.Get();
    if (!iconsPending || !s) return;
    // Cleared before the loop, because TryLevelIcon sets it again when the budget runs out and the
    // rest must wait for another frame.
    iconsPending = false;
    for (int c = s->FirstVisibleCell(); c >= 0 && c <= s->LastVisibleCell(); ++c)
        if (auto* row = dynamic_cast<LevelRowCellView*>(s->ActiveView(c)))
            for (const auto& ref : row->rowCellViews)
                if (LevelCellView* cell = ref.Get(); cell && cell->PreviewPending()) cell->SetLevelSlotPreImg(cell->ID);
}

// Tells whether a level's row lies within ICON_ROWS_KEPT of a row the list may open at: that of
// level 1, of the frontier, or of the level in play.
bool ListLevel::NearAnOpeningRow(int32_t id) {
    const int32_t n = PerRow();
    const int32_t last = (SectionSettings::TotalLevel - 1) / n;
    const int32_t row = (id - 1) / n;
    FlowModel* flow = FlowModel::Get();
    const int32_t anchors[] = {1, SectionSettings::BiggestPlayLevel(),
                               flow && flow->Controller() ? flow->LevelNumber() : 1};
    for (int32_t level : anchors) {
        // the rows an open centres, or the end it shows when too few rows follow (see OnOpen)
        const int32_t at = (std::clamp(level, int32_t{1}, SectionSettings::TotalLevel) - 1) / n;
        // Must stay in step with the choice in OnOpen, or the wrong pictures are prepared. With
        // 100 levels and three per row, last is 33: level 50 is in row 16 and stays there, while
        // level 95 is in row 31, has only two rows after it, and gives 33.
        const int32_t centre = last - at > n - 1 ? at : last;
        if (std::abs(row - centre) <= ICON_ROWS_KEPT) return true;
    }
    return false;
}

void ListLevel::PrefetchIcons() {
    // one step a frame: the progress moves the opening rows, so the pictures far from them are let go and
    // the ones near them decoded, one a frame
    const int32_t total = SectionSettings::TotalLevel;
    if (total <= 0) return;
    // Brings the cursor back into range on the first run, or if it lies past the level count.
    if (prefetchNext < 1 || prefetchNext > total) prefetchNext = 1;
    // The cursor goes round the levels and resumes where the last frame stopped. One call looks at
    // each level at most once; it may drop several pictures on the way but ends at the first one
    // it has to load.
    for (int32_t tries = 0; tries < total; ++tries) {
        const int32_t id = prefetchNext;
        // Wraps from the last level to the first: with 100 levels, 100 % 100 + 1 is 1.
        prefetchNext = id % total + 1;
        const auto i = static_cast<size_t>(id - 1);
        const bool held = i < iconTried.size() && iconTried[i];
        if (NearAnOpeningRow(id)) {
            if (held) continue;
            (void)LevelIcon(id);
            return;
        }
        // A level tried without finding a picture keeps its mark, so its missing file is not
        // looked up again. Dropping a real picture clears the mark, so that it can be loaded
        // later.
        if (held && icons[i]) {
            icons[i].reset();
            iconTried[i] = false;
        }
    }
}

// False means "ask again in a later frame", not "no picture": a level without one returns true
// with a null icon. Levels already tried cost nothing from the budget.
bool ListLevel::TryLevelIcon(int32_t id, std::shared_ptr<const Sprite>& icon) {
    const bool cached =
        id >= 1 && static_cast<size_t>(id) <= iconTried.size() && iconTried[static_cast<size_t>(id - 1)];
    if (!cached) {
        if (decodeBudget <= 0) {
            iconsPending = true;
            return false;
        }
        --decodeBudget;
    }
    icon = LevelIcon(id);
    return true;
}

void ListLevel::OnDestroy() {
    // The scroller holds a pointer to this list, so it is withdrawn before the list goes, but only
    // if no other source has replaced it.
    if (RecyclingScroller* s = scroller.Get(); s && s->DataSource() == this) s->SetDataSource(nullptr);
    ReleaseInstance(instance, *this);
}

// Falls back to the component's own object when no container is configured.
GameObject& ListLevel::Container() {
    GameObject* c = container.Get();
    return c ? *c : Owner();
}

// Callers divide by the result, so it must be positive. The corrected value is stored, which also
// keeps the warning from repeating on each call.
int32_t ListLevel::PerRow() {
    if (numberOfCellsPerRow <= 0) {
        Log::Warn("ListLevel: numberOfCellsPerRow {} is not a count; using 3", numberOfCellsPerRow);
        numberOfCellsPerRow = 3;
    }
    return numberOfCellsPerRow;
}

// Reached from both Start and OnOpen, whichever runs first.
void ListLevel::EnsureLoaded() {
    if (loaded) return;
    // Set before the scroller check, so a missing scroller is reported once and the drag listener
    // is never added twice.
    loaded = true;
    RecyclingScroller* s = scroller.Get();
    if (!s) {
        Log::Warn("ListLevel on \"{}\": no scroller configured; the list shows no levels", Owner().Path());
        return;
    }
    s->SetDataSource(this);
    // The listener stays with the scroller, which may outlive this list, so it goes through a
    // ComponentRef.
    ComponentRef<ListLevel> self(this);
    s->beginDragListeners.Add([self] {
        if (ListLevel* l = self.Get()) l->OnBeginDrag();
    });
    LoadData();
}

void ListLevel::LoadData() {
    const int32_t n = PerRow();
    // Rounds up so that a partly filled row still counts: 100 levels at three per row give 102 / 3
    // = 34 rows. With the footer that makes 35 cells, the rows at indices 0 to 33 and the footer
    // at 34.
    const int32_t rows = (SectionSettings::TotalLevel + n - 1) / n;
    _data.clear();
    _data.reserve(static_cast<size_t>(rows) + 1);
    for (int32_t r = 1; r <= rows; ++r) _data.push_back(std::make_unique<RowData>(r));
    _data.push_back(std::make_unique<FooterData>());
    if (RecyclingScroller* s = scroller.Get()) s->ReloadData(0.0f);
}

void ListLevel::OnOpen(bool scrollToFirst, bool firstOpen) {
    GameObject& c = Container();
    c.SetActive(true);
    c.transform.SetLocalPosition({0.0f, 0.0f});
    backLatch = false;
    EnsureLoaded();
    FlowModel* flow = FlowModel::Get();
    if (flow) flow->ListOpened();

    const int32_t n = PerRow();
    const int32_t last = (SectionSettings::TotalLevel - 1) / n;
    // Picks the row and its place in the view. With last 33 and three per row, level 50 gives row
    // 16 at offset 0.5, the middle; level 95 gives row 33 at offset 1.0, the end.
    auto choose = [&](int32_t level) {
        const int32_t row = (std::clamp(level, int32_t{1}, SectionSettings::TotalLevel) - 1) / n;
        if (last - row > n - 1) {
            jumpRow = row;
            jumpOffset = 0.5f;
        } else {
            jumpRow = last;
            jumpOffset = 1.0f;
        }
    };
    // A first open goes to the frontier even when scrollToFirst is also set. A later open without
    // scrollToFirst returns to the level in play, or to level 1 when there is no controller.
    if (firstOpen) {
        choose(SectionSettings::BiggestPlayLevel());
    } else if (scrollToFirst) {
        jumpRow = 0;
        jumpOffset = 0.5f;
    } else {
        choose(flow && flow->Controller() ? flow->LevelNumber() : 1);
    }
    if (RecyclingScroller* s = scroller.Get()) {
        // Reloading comes before the jump, so the rows the jump lands on are filled from current
        // progress.
        s->ReloadData(0.0f);
        s->JumpToCell(jumpRow, jumpOffset, jumpOffset, true, 0.0f);
    }
    showing = true;
}

void ListLevel::OnClose() {
    // GrantUnlock reads this flag: a reward that lands after closing is saved, but its level is
    // not started.
    showing = false;
    Container().SetActive(false);
}

void ListLevel::OnClickBackToMainMenu() {
    // one fade at a time: a double tap must not run the continuation twice
    if (backLatch) return;
    backLatch = true;
    ComponentRef<ListLevel> self(this);
    FlowModel* flow = FlowModel::Get();
    // The first callback frees the latch and reports whether the list still exists; the second
    // closes it. Both go through the ComponentRef, as the list may be destroyed during the fade.
    const bool fading = flow && flow->ListBackToMain(
                                    [self] {
                                        ListLevel* list = self.Get();
                                        if (list) list->backLatch = false;
                                        return list != nullptr;
                                    },
                                    [self] {
                                        if (ListLevel* list = self.Get()) list->OnClose();
                                    });
    if (!fading) {
        // No fade began, so no callback will free the latch; without this the button would stay
        // dead until the next open.
        backLatch = false;
        Log::Warn("ListLevel.OnClickBackToMainMenu: no UIController; staying on the list");
    }
}

void ListLevel::OnBeginDrag() { SoundCues::Play(SoundCue::NextPage); }

int ListLevel::GetNumberOfCells(RecyclingScroller&) { return static_cast<int>(_data.size()); }

float ListLevel::GetCellViewSize(RecyclingScroller&, int) { return CELL_SIZE; }

// The record's type chooses the template. Null is returned for an index outside the list or when
// the scroller supplies no view.
CellView* ListLevel::GetCellView(RecyclingScroller& s, int, int cellIndex) {
    if (cellIndex < 0 || cellIndex >= static_cast<int>(_data.size())) return nullptr;
    const int32_t n = PerRow();
    if (dynamic_cast<const RowData*>(_data[static_cast<size_t>(cellIndex)].get())) {
        auto* row = s.GetCellView<LevelRowCellView>(rowCellViewTemplate);
        if (!row) return nullptr;
        // The name counts levels from 0, unlike the buttons: cell 4 with three per row is "Cell 12
        // to 14" and shows levels 13 to 15.
        row->Owner().SetName(fmt::format("Cell {} to {}", cellIndex * n, cellIndex * n + n - 1));
        row->SetData(_data, cellIndex);
        return row;
    }
    auto* footer = s.GetCellView<CrossAdsCellView>(footerCellViewTemplate);
    if (!footer) return nullptr;
    footer->Owner().SetName("[Cross Ads]");
    footer->SetData(_data, cellIndex);
    return footer;
}

// Loads a level's picture at most once while it is kept. Null stands for a number out of range, a
// missing file or no Assets system.
std::shared_ptr<const Sprite> ListLevel::LevelIcon(int32_t id) {
    if (id < 1 || id > SectionSettings::TotalLevel) return nullptr;
    const auto i = static_cast<size_t>(id - 1);
    // Both vectors grow together to the full level count, so one index serves both.
    if (icons.size() <= i) {
        icons.resize(static_cast<size_t>(SectionSettings::TotalLevel));
        iconTried.resize(icons.size(), false);
    }
    if (iconTried[i]) return icons[i];
    Assets* assets = GetScene().GetSystem<Assets>();
    // Returns before the mark is set, so a later call tries again once Assets is there.
    if (!assets) return nullptr;
    // Marked before the file check, so a missing picture is remembered as well as a loaded one.
    iconTried[i] = true;
    const std::string path = "Level_Icon/" + std::to_string(id);
    if (assets->Exists(path, {".png"})) {
        icons[i] = assets->Load<Sprite>(path);
    } else if (!reportedMissingIcon) {
        // one line for the run: a content folder without previews would otherwise log every button
        reportedMissingIcon = true;
        Log::Warn("missing level icon \"{}\" (and maybe others); those buttons show no preview", path);
    }
    return icons[i];
}

void ListLevel::RegisterBindings(ComponentBindings<ListLevel>& b) {
    b.Field<&ListLevel::container>("container")
        .Field<&ListLevel::scroller>("scroller")
        .Field<&ListLevel::rowCellViewTemplate>("rowCellViewTemplate")
        .Field<&ListLevel::footerCellViewTemplate>("footerCellViewTemplate")
        .Field<&ListLevel::numberOfCellsPerRow>("numberOfCellsPerRow")
        .State<&ListLevel::showing>("showing")
        .Operation<&ListLevel::OnClickBackToMainMenu>("OnClickBackToMainMenu")
        .Operation<&ListLevel::OnBeginDrag>("OnBeginDrag")
        .Operation<&ListLevel::OnClose>("OnClose");
}

} // namespace figura
