/*
 * Carries a finished level onto a popup's board and grows the popup's buttons in sequence,
 * recording each tween in the popup's PopupTweens. A button chain takes the opening token when it
 * is requested and compares it before each step, because killing the recorded tweens alone would
 * not stop a start that is still waiting out its delay. A missing object or tween system ends a
 * request without running its completion.
 */
#include "game/flow/PopupBoard.h"

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"
#include "game/flow/GameController.h"
#include "game/model/TaskUtil.h"

#include <memory>

namespace figura {

using namespace engine;

void PopupTweens::Keep(TweenHandle h) {
    auto& handles = state->handles;
    std::erase_if(handles, [](const TweenHandle& t) { return !t.IsActive(); });
    handles.push_back(h);
}

void PopupTweens::KillAll() {
    ++state->opening;
    // The list is moved to a local first, so a Keep made while the handles are being killed cannot
    // disturb the loop.
    const std::vector<TweenHandle> handles = std::move(state->handles);
    state->handles.clear();
    for (const TweenHandle& h : handles) h.Kill();
}

void PopupBoard::ShowLevel(GameObject* board, Vec2 offset, std::function<void()> onScaled, PopupTweens& keep) {
    GameController* gc = GameController::instance;
    GameObject* level = gc ? gc->currentLevelObject.Get() : nullptr;
    auto* tweens = level ? level->GetScene().GetSystem<TweenSystem>() : nullptr;
    if (!level || !board || !tweens) return;
    // a board on the canvas is placed in screen pixels; the level lives in the world
    Vec2 boardWorld = board->transform.Position();
    if (auto* rect = board->GetComponent<RectTransform>()) {
        // the popup has just been shown: its board has not been through a layout pass yet
        if (const auto* es = level->GetScene().GetSystem<EventSystem>()) UiLayout::LayoutChain(*rect, es->ScreenSize());
        if (const Camera* cam = Camera::Main(level->GetScene()))
            boardWorld = cam->ScreenToWorldPoint(rect->ScreenRect().Center());
    }
    // The factor equals the final scale, so a point that sits at `offset` from the root at scale 1
    // lands on the board. With the board at (0, 1) and an offset of (0, 2), the root goes to (0,
    // -0.8).
    const Vec2 target = boardWorld - offset * 0.9f;
    keep.Keep(tweens->Move(level->Ref(), target, 0.5f).SetEase(Ease::Linear));
    auto scale = tweens->Scale(level->Ref(), 0.9f, 0.5f).SetEase(Ease::Linear);
    if (onScaled) scale.OnComplete(std::move(onScaled));
    keep.Keep(scale);
}

void PopupBoard::PopButtons(Component& host, const std::vector<ObjectRef>& buttons, float delay,
                            std::function<void()> onLast, PopupTweens& keep) {
    auto* tweens = host.GetScene().GetSystem<TweenSystem>();
    if (!tweens) return;
    // each button grows when the one before it has grown
    auto chain = std::make_shared<std::function<void(size_t)>>();
    // The function captures itself only weakly, since a strong capture would be a cycle that never
    // frees it. The delay, then each button's completion, holds the strong reference that keeps
    // the chain alive.
    std::weak_ptr<std::function<void(size_t)>> weak = chain;
    *chain = [tweens, buttons, onLast, weak, keep, opening = keep.Opening()](size_t i) mutable {
        if (!keep.Current(opening)) return;
        // An empty button list gets here on the first step, so `onLast` runs right after the
        // delay.
        if (i >= buttons.size()) {
            if (onLast) onLast();
            return;
        }
        GameObject* b = buttons[i].Get();
        auto self = weak.lock();
        if (!b || !self) return;
        keep.Keep(tweens->Scale(b->Ref(), 1.0f, 0.25f).OnComplete([self, i] { (*self)(i + 1); }));
    };
    TaskUtil::Delay(
        host, [chain] { (*chain)(0); }, delay);
}

void PopupBoard::HideButtons(const std::vector<ObjectRef>& buttons) {
    for (const ObjectRef& ref : buttons)
        if (GameObject* b = ref.Get()) b->transform.SetLocalScale({0.0f, 0.0f});
}

} // namespace figura
