// A button's look is a pure function of the progress keys when it is filled. An unlock reward carries the
// level number captured at the request: the view may show another level by the time the reward lands.
#include "game/select/LevelCellView.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/model/LevelModel.h"
#include "game/model/LevelRecord.h"
#include "game/model/PrefKeys.h"
#include "game/model/PrefsX.h"
#include "game/model/SectionSettings.h"
#include "game/model/ServiceRequests.h"
#include "game/select/ListLevel.h"

namespace figura {

using namespace engine;

namespace {

constexpr Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color WON_TEXT{186.0f / 255.0f, 147.0f / 255.0f, 237.0f / 255.0f, 1.0f};
constexpr Color NEXT_TEXT{100.0f / 255.0f, 237.0f / 255.0f, 82.0f / 255.0f, 1.0f};

// Skips the call when the object already has the wanted state, and does nothing for an unset
// reference.
void Show(const ObjectRef& obj, bool on) {
    if (GameObject* o = obj.Get(); o && o->ActiveSelf() != on) o->SetActive(on);
}

// A missing key reads as 0, so a level counts as not unlocked until GrantUnlock writes 1.
bool UnlockedByAds(int32_t id) { return PrefsX::GetInt(PrefKeys::LevelUnlockedByAds(id), 0) == 1; }

} // namespace

// The order of the tests decides. A recorded win comes first, so an advertisement-unlocked level
// beyond the frontier shows as Won once beaten. With biggest 12 and no recorded wins, level 11 is
// Won, 12 is Next, and 13 is Locked, or AdUnlocked when its key is set.
LevelCellLook LevelCellView::LookFor(int32_t id, int32_t biggest, bool winAll, bool unlockedByAds, bool winStatus) {
    if (winStatus) return LevelCellLook::Won;
    // only beyond the frontier: a level the frontier has passed is simply won
    if (unlockedByAds && id > biggest) return LevelCellLook::AdUnlocked;
    // Must be tested before the final Next: when the frontier stands on the last level, only the
    // win-all flag tells finished from still to play.
    if (id == biggest && id == SectionSettings::TotalLevel && winAll) return LevelCellLook::WonLast;
    if (id < biggest) return LevelCellLook::Won;
    if (id > biggest) return LevelCellLook::Locked;
    return LevelCellLook::Next;
}

// Views are recycled, so the plate, the number colour and the three marks are written on every
// call; otherwise those of the previous level would stay.
void LevelCellView::ApplyLook(LevelCellLook l) {
    look = l;
    std::shared_ptr<const Sprite> plate;
    bool passMark = false, question = false, lockShadow = false;
    Color textColor = WHITE;
    switch (l) {
    case LevelCellLook::WonLast:
        plate = spritePass;
        passMark = true;
        break;
    case LevelCellLook::Won:
        plate = spritePass;
        passMark = true;
        textColor = WON_TEXT;
        Show(objAdsIcon, false);
        break;
    case LevelCellLook::Locked:
        plate = spriteNotPass;
        lockShadow = true;
        Show(objAdsIcon, true);
        break;
    case LevelCellLook::Next:
    case LevelCellLook::AdUnlocked:
        plate = spritePlaying;
        question = true;
        textColor = NEXT_TEXT;
        Show(objAdsIcon, false);
        break;
    }
    if (Image* bg = bgImage.Get()) bg->sprite = plate;
    Show(spriteLevelPass, passMark);
    Show(objQuestion, question);
    Show(spriteLevelLockShadow, lockShadow);
    if (Text* t = itemLevelIdText.Get()) t->color = textColor;
    // Locked buttons must be tappable too, since the tap is what asks for the advertisement.
    if (Button* b = button.Get()) b->SetInteractable(true);
}

void LevelCellView::SetData(const Data* data, int32_t idCell) {
    (void)data;
    const int32_t total = SectionSettings::TotalLevel;
    // The final row may be only partly filled: with 100 levels and three buttons, the row starting
    // at 100 hides 101 and 102. The same call shows the container again when a recycled button
    // gets a real level.
    Show(container, idCell <= total);
    if (idCell > total) {
        SetLevelSlotPreImg(ID);
        return;
    }
    ID = idCell;
    if (Text* t = itemLevelIdText.Get()) t->SetText(ID);
    ApplyLook(LookFor(ID, SectionSettings::BiggestPlayLevel(), SectionSettings::IsWinAll(), UnlockedByAds(ID),
                      GetLevelWinStatus(ID)));
    SetLevelSlotPreImg(ID);
}

// Levels up to the frontier and those already unlocked start at once. Others start only through
// the reward callback, and without ServiceRequests the tap does nothing.
void LevelCellView::OnLevelButtonClick() {
    const int32_t biggest = SectionSettings::BiggestPlayLevel();
    const int32_t unlocked = PrefsX::GetInt(PrefKeys::LevelUnlockedByAds(ID), 0);
    if (ID <= biggest || unlocked != 0) {
        // True only for an unlocked level still ahead of the frontier: with biggest 12, an
        // unlocked 15 passes true, while level 12, or an unlocked level the frontier has since
        // reached, passes false.
        if (FlowModel* flow = FlowModel::Get()) flow->MarkAdUnlockedLevel(unlocked == 1 && ID > biggest);
        PlayLevel();
        return;
    }
    const int32_t levelID = ID;
    // The reward may arrive after this view is gone, so the callback holds a ComponentRef instead
    // of a raw pointer; GrantUnlock accepts a null view.
    ComponentRef<LevelCellView> self(this);
    if (ServiceRequests* services = ServiceRequests::Get())
        services->ShowRewardedAd(
            [self, levelID] {
                GrantUnlock(levelID, self.Get());
                Log::Info("555");
            },
            "Unlock_Level_By_Ad");
}

void LevelCellView::PlayLevel() { StartLevel(ID); }

void LevelCellView::StartLevel(int32_t id) {
    if (FlowModel* flow = FlowModel::Get()) flow->StartLevelFromList(id);
}

void LevelCellView::SetLevelUnlockedByAds(int32_t levelID) { GrantUnlock(levelID, this); }

void LevelCellView::GrantUnlock(int32_t levelID, LevelCellView* view) {
    // Checked before anything is written, so a number outside the level range leaves no key
    // behind.
    if (levelID < 1 || levelID > SectionSettings::TotalLevel) {
        Log::Warn("advertisement unlock for level {} dropped: not a level", levelID);
        return;
    }
    // the reward is permanent even if the player left the list meanwhile; the level starts only from it
    const ListLevel* list = ListLevel::instance;
    // With no ListLevel instance the request counts as coming from the list, and the level starts.
    const bool fromList = !list || list->showing;
    // A repeated reward for the same level writes nothing again but still goes on to start it.
    if (!UnlockedByAds(levelID)) {
        PrefsX::SetInt(PrefKeys::LevelUnlockedByAds(levelID), 1);
        PrefsX::SetInt(PrefKeys::LatestUnlockedLevelByAds, levelID);
        // One flush covers both keys and comes before the level is started.
        PrefsX::Flush();
        if (view && view->ID == levelID) view->ApplyLook(LevelCellLook::AdUnlocked);
    }
    if (!fromList) {
        Log::Info("level {} unlocked by an advertisement after the list closed; not started", levelID);
        return;
    }
    StartLevel(levelID);
    // The reward path does not pass through the marking in OnLevelButtonClick, so the flag is set
    // here as well.
    if (FlowModel* flow = FlowModel::Get()) flow->MarkAdUnlockedLevel(levelID > SectionSettings::BiggestPlayLevel());
}

// Writes the latest-unlock key alone; the level's own unlock key, which decides its look, is
// untouched.
void LevelCellView::SetLatestUnlockedLevelByAds(int32_t levelID) {
    PrefsX::SetInt(PrefKeys::LatestUnlockedLevelByAds, levelID);
    PrefsX::Flush();
}

int32_t LevelCellView::GetLatestUnlockedLevelByAds() const {
    // 0 means no level has been recorded, as level numbers start at 1.
    return PrefsX::GetInt(PrefKeys::LatestUnlockedLevelByAds, 0);
}

bool LevelCellView::GetLevelWinStatus(int32_t levelID) const { return LevelRecord::Won(levelID); }

void LevelCellView::SetLevelSlotPreImg(int32_t levelID) {
    Image* pre = levelPreImg.Get();
    if (!pre) return;
    ListLevel* list = ListLevel::instance;
    std::shared_ptr<const Sprite> icon;
    // Pending only when the list put the decode off; a level without a picture counts as settled.
    // ListLevel::Update calls again for pending buttons in view.
    previewPending = list && !list->TryLevelIcon(levelID, icon);
    // After a refusal icon is still null, so a recycled button drops the previous level's picture
    // while it waits.
    pre->sprite = std::move(icon);
    // no picture (or not yet): an empty frame, not a flat white box
    pre->SetEnabled(pre->sprite != nullptr);
}

void LevelCellView::RegisterBindings(ComponentBindings<LevelCellView>& b) {
    b.Field<&LevelCellView::container>("container")
        .Field<&LevelCellView::itemLevelIdText>("itemLevelIdText")
        .Field<&LevelCellView::bgImage>("bgImage")
        .Field<&LevelCellView::levelPreImg>("levelPreImg")
        .Field<&LevelCellView::spritePass>("spritePass")
        .Field<&LevelCellView::spritePlaying>("spritePlaying")
        .Field<&LevelCellView::spriteNotPass>("spriteNotPass")
        .Field<&LevelCellView::spriteLevelPass>("spriteLevelPass")
        .Field<&LevelCellView::spriteLevelLockShadow>("spriteLevelLockShadow")
        .Field<&LevelCellView::objQuestion>("objQuestion")
        .Field<&LevelCellView::objAdsIcon>("objAdsIcon")
        .Field<&LevelCellView::button>("button")
        .State<&LevelCellView::ID>("ID")
        .Operation<&LevelCellView::OnLevelButtonClick>("OnLevelButtonClick")
        .Operation<&LevelCellView::PlayLevel>("PlayLevel");
}

} // namespace figura
