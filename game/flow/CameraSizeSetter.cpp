/*
 * Adjusts how much the cameras show: one component stores the main camera's orthographic size in
 * Start and restores it on request, the other enlarges its own camera once in Awake for tall
 * screens.
 */
#include "game/flow/CameraSizeSetter.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/render/Camera.h"

#include <algorithm>

namespace figura {

using namespace engine;

void CameraSizeSetter::Start() {
    if (Camera* cam = Camera::Main(GetScene())) cameraDefaultSize = cam->orthographicSize;
}

void CameraSizeSetter::SetDefaultCameraValueFor2Playable() {
    if (Camera* cam = Camera::Main(GetScene())) cam->orthographicSize = cameraDefaultSize;
}

void CameraSizeSetter::RegisterBindings(ComponentBindings<CameraSizeSetter>& b) {
    b.State<&CameraSizeSetter::cameraDefaultSize>("cameraDefaultSize")
        .Operation<&CameraSizeSetter::SetDefaultCameraValueFor2Playable>("SetDefaultCameraValueFor2Playable");
}

void ScaleScreen::Awake() {
    c = GetComponent<Camera>();
    Camera* cam = c.Get();
    if (!cam) return;
    const PixelSize screen = cam->ScreenSize();
    // A zero width would make the division below divide by zero.
    if (screen.width <= 0 || screen.height <= 0) return;
    const float s = cam->orthographicSize;
    // At size 5, a 1080x2400 screen gives 5 / 0.9 = 5.56, which is used; 1080x1920 gives 4.44, so
    // 5 stays.
    const float f = s / (2.0f * static_cast<float>(screen.width) / static_cast<float>(screen.height));
    cam->orthographicSize = std::max(f, s);
}

void ScaleScreen::RegisterBindings(ComponentBindings<ScaleScreen>& b) { b.State<&ScaleScreen::c>("c"); }

} // namespace figura
