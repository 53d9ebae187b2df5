/*
 * Adjusts the intro canvas once at start from the main camera's aspect ratio, choosing width or
 * height matching and lifting the skip button on certain levels.
 */
#include "game/show/IntroCanvas.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/GameController.h"
#include "game/model/TaskUtil.h"

namespace figura {

using namespace engine;

bool IntroCanvas::IsCalibratedLevel(int levelId) {
    // True for levels 1, 10, 20, 30, 40 and 50.
    return levelId == 1 || (levelId >= 10 && levelId <= 50 && levelId % 10 == 0);
}

void IntroCanvas::Start() {
    const Camera* cam = Camera::Main(GetScene());
    if (!cam) return;
    // Rounding lets near ratios count as the threshold itself: 1080 x 1920 is 0.5625 and becomes
    // 0.56.
    const float aspect = TaskUtil::Round(cam->Aspect(), 2);
    if (Canvas* canvas = GetComponent<Canvas>()) {
        if (aspect < NARROW_ASPECT) canvas->matchWidthOrHeight = 0.0f;
        else if (aspect > NARROW_ASPECT) canvas->matchWidthOrHeight = 1.0f;
    }
    const GameController* gc = GameController::instance;
    const int level = gc ? gc->currentLevelID : 0;
    // At aspect 0.46 the button rises by (1 - 0.46) * 250 = 135 units.
    if (aspect < NARROW_ASPECT && IsCalibratedLevel(level))
        if (RectTransform* rt = skipBtn.Get()) rt->anchoredPosition.y += (1.0f - aspect) * LIFT_UNITS;
}

void IntroCanvas::RegisterBindings(ComponentBindings<IntroCanvas>& b) { b.Field<&IntroCanvas::skipBtn>("skipBtn"); }

} // namespace figura
