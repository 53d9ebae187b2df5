/*
 * Checks one character every frame and raises its event when that character is no longer active;
 * without a character it does nothing.
 */
#include "game/show/CharInactiveWatcher.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace figura {

using namespace engine;

void CharInactiveWatcher::Start() {
    if (charController) return;
    charController = GetComponent<CharacterModel>();
    if (!charController) Log::Error("{}: CharController not found on the same GameObject.", Owner().Path());
}

void CharInactiveWatcher::Update() {
    const CharacterModel* cc = charController.Get();
    if (!cc || cc->IsActive()) return;
    // Disabled before the event, so a listener that enables it again is not overruled.
    SetEnabled(false);
    onCharControllerInactive.Invoke();
}

} // namespace figura
