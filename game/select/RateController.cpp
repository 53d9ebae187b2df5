/*
 * Decides after a won level whether to offer the rating popup. CheckRateStatus filters by the
 * stored good-rating flag, the fixed level list and the level of the last offer, then lets
 * ShowRatePopup open the popup after a delay. The popup itself writes the flag that ends later
 * offers.
 */
#include "game/select/RateController.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Log.h"
#include "game/model/LevelModel.h"
#include "game/model/PrefsX.h"
#include "game/model/TaskUtil.h"
#include "game/select/RatePopup.h"

#include <algorithm>
#include <iterator>

namespace figura {

using namespace engine;

bool RateController::HasRate() { return PrefsX::GetInt(HasRateKey, 0) == 1; }

void RateController::SetHasRate(bool value) { PrefsX::SetBool(HasRateKey, value); }

int32_t RateController::RateLevel() { return PrefsX::GetInt(RateLevelKey, 0); }

void RateController::SetRateLevel(int32_t level) { PrefsX::SetInt(RateLevelKey, level); }

void RateController::Awake() { ClaimInstance(instance, *this); }

void RateController::OnDestroy() { ReleaseInstance(instance, *this); }

void RateController::CheckRateStatus() {
    if (PrefsX::HasKey(IsGoodRateGivenKey) && PrefsX::GetInt(IsGoodRateGivenKey, 0) == 1) return;
    const FlowModel* flow = FlowModel::Get();
    if (!flow || !flow->Controller()) return;
    // the level just won: the current level has already moved on to the next one
    const int32_t level = flow->WonLevelNumber();
    if (std::find(std::begin(RATE_LEVELS), std::end(RATE_LEVELS), level) == std::end(RATE_LEVELS)) return;
    // With 16 stored, winning level 6 or 16 again stops here, while 26 goes on.
    if (RateLevel() >= level) return;
    ShowRatePopup();
    // Stored when the popup is scheduled, not when the player answers, so closing it unanswered
    // still uses up this level.
    SetRateLevel(level);
}

void RateController::ShowRatePopup() {
    // A copy of the reference is captured and resolved only when the delay ends.
    ComponentRef<RatePopup> popup = ratePopup;
    TaskUtil::Delay(
        *this,
        [popup] {
            if (RatePopup* p = popup.Get()) p->Show();
            else Log::Warn("RateController: no rate popup configured; nothing shown");
        },
        SHOW_DELAY);
}

void RateController::RegisterBindings(ComponentBindings<RateController>& b) {
    b.Field<&RateController::ratePopup>("ratePopup")
        .Operation<&RateController::CheckRateStatus>("CheckRateStatus")
        .Operation<&RateController::ShowRatePopup>("ShowRatePopup");
}

} // namespace figura
