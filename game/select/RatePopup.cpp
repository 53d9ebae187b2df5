/*
 * Runs the rating popup from its opening to its delayed closing. OnOpen resets the state and
 * scales the box in, and closing becomes possible only some time after that. The star handlers
 * share the rated flag: once a delayed action has set it, they do nothing until the next OnOpen.
 * Recording a rating and lighting the stars must therefore be called before the delayed action is
 * started.
 */
#include "game/select/RatePopup.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Image.h"
#include "game/model/LevelModel.h"
#include "game/model/PrefsX.h"
#include "game/model/ServiceRequests.h"
#include "game/model/TaskUtil.h"
#include "game/select/RateController.h"

namespace figura {

using namespace engine;

void RatePopup::Show() { OnOpen(); }

void RatePopup::OnOpen() {
    Owner().SetActive(true);
    // Cleared before LightStars, which does nothing while rated is set; otherwise the stars of the
    // last opening would stay lit.
    rated = false;
    allowClickClose = false;
    LightStars(0);
    if (GameObject* box = container.Get()) {
        box->transform.SetLocalScale({0.0f, 0.0f});
        if (auto* tweens = GetScene().GetSystem<TweenSystem>()) {
            ComponentRef<RatePopup> self(this);
            // The scaling takes 0.5 s and the wait after it another 0.5 s, so a close is accepted
            // about one second after opening.
            tweens->Scale(box->Ref(), 1.0f, OPEN_SECONDS).SetEase(Ease::OutBack).OnComplete([self] {
                RateController* host = RateController::instance;
                if (!host || !self.Get()) return;
                TaskUtil::Delay(
                    *host,
                    [self] {
                        if (RatePopup* p = self.Get()) p->allowClickClose = true;
                    },
                    CLOSE_ALLOWED_AFTER);
            });
        } else {
            box->transform.SetLocalScale({1.0f, 1.0f});
        }
    }
    if (FlowModel* flow = FlowModel::Get()) flow->FadeInPanel();
}

void RatePopup::OnClose() {
    if (!allowClickClose) return;
    // A second close then returns early and does not fade the panel out again.
    allowClickClose = false;
    if (FlowModel* flow = FlowModel::Get()) flow->FadeOutPanel();
    if (GameObject* box = container.Get()) {
        // A tween still running would go on writing the scale after it is set to zero.
        if (auto* tweens = GetScene().GetSystem<TweenSystem>()) tweens->KillTweensOf(box->Ref());
        box->transform.SetLocalScale({0.0f, 0.0f});
    }
    Owner().SetActive(false);
}

void RatePopup::OnRateButtonClick() {
    PrefsX::SetBool(RateController::HasRateKey, true);
    if (ServiceRequests* services = ServiceRequests::Get()) services->OpenRate();
    OnClose();
}

void RatePopup::DelayOnRateButtonClick() {
    if (rated) return;
    rated = true;
    StartRoutine(AfterDelay(&RatePopup::OnRateButtonClick, false));
}

void RatePopup::DelayOnClose() {
    if (rated) return;
    rated = true;
    StartRoutine(AfterDelay(&RatePopup::OnClose, true));
}

Routine RatePopup::AfterDelay(void (RatePopup::*action)(), bool clearStars) {
    co_await WaitForSeconds(DELAYED_ACTION_SECONDS);
    (this->*action)();
    // Runs in the same resume as the action, so the stars go out even though OnClose has just
    // deactivated the object.
    if (clearStars)
        for (const auto& ref : startsImg)
            if (Image* img = ref.Get()) img->SetEnabled(false);
}

void RatePopup::GoodRateWasGiven() {
    if (rated) return;
    PrefsX::SetInt(RateController::IsGoodRateGivenKey, 1);
    PrefsX::Flush();
}

void RatePopup::GoodRateWasNotGiven() {
    if (rated) return;
    PrefsX::SetInt(RateController::NoGoodRateCountKey, PrefsX::GetInt(RateController::NoGoodRateCountKey, 0) + 1);
    // Zero lets CheckRateStatus offer the popup again at a later level; 1 would stop it.
    PrefsX::SetInt(RateController::IsGoodRateGivenKey, 0);
    PrefsX::Flush();
}

void RatePopup::LightStars(int count) {
    if (rated) return;
    // With count 3 the images at 0, 1 and 2 are lit; with 0 none is.
    for (size_t i = 0; i < startsImg.size(); ++i)
        if (Image* img = startsImg[i].Get()) img->SetEnabled(static_cast<int>(i) < count);
}

void RatePopup::RegisterBindings(ComponentBindings<RatePopup>& b) {
    b.Field<&RatePopup::container>("container")
        .Field<&RatePopup::startsImg>("startsImg")
        .State<&RatePopup::allowClickClose>("allowClickClose")
        .Operation<&RatePopup::Show>("Show")
        .Operation<&RatePopup::OnOpen>("OnOpen")
        .Operation<&RatePopup::OnClose>("OnClose")
        .Operation<&RatePopup::OnRateButtonClick>("OnRateButtonClick")
        .Operation<&RatePopup::DelayOnRateButtonClick>("DelayOnRateButtonClick")
        .Operation<&RatePopup::DelayOnClose>("DelayOnClose")
        .Operation<&RatePopup::GoodRateWasGiven>("GoodRateWasGiven")
        .Operation<&RatePopup::GoodRateWasNotGiven>("GoodRateWasNotGiven")
        .Operation<&RatePopup::LightStars>("LightStars");
}

} // namespace figura
