/*
 * Turns the trigger contacts of one sensor into flags, kept partly on the sensor and partly on its
 * CharController. Enter notes the silhouette and, once inside it, contact with another character's
 * sensor; stay confirms on every second notification that the character is around the silhouette;
 * exit takes the flags back. While the character's canChange is set, enter and stay do nothing and
 * exit clears only the overlap flags.
 */
#include "game/puzzle/AreaSubCheck.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/physics/Collider2D.h"
#include "game/model/LevelModel.h"
#include "game/puzzle/CharController.h"
#include "game/puzzle/TargetShape.h"

namespace figura {

using namespace engine;

void AreaSubCheck::Awake() { gameController = LevelModel::Controller(); }

void AreaSubCheck::OnTriggerEnter2D(Collider2D& other) {
    CharController* cc = charController.Get();
    if (!cc || cc->canChange) return;
    GameObject& obj = other.Owner();
    if (!isTargetShapeInside && obj.CompareTag(TargetShape::TAG)) {
        targetShapeCache = obj.GetComponent<TargetShape>();
        isTargetShapeInside = true;
    }
    // a character's own sensors touching each other are not a collision
    const AreaSubCheck* otherSensor = obj.GetComponent<AreaSubCheck>();
    // A sensor with no character configured is passed over too, since it cannot be told apart from
    // one of this character's own.
    if (otherSensor && otherSensor->charController && !(otherSensor->charController == charController) &&
        isTargetShapeInside) {
        cc->isHittingOtherChar = true;
        isHittingOtherCharSec = true;
    }
}

// Stays come once per physics step, so "every second one" is a fixed 25 Hz cadence whatever the frame rate.
void AreaSubCheck::OnTriggerStay2D(Collider2D&) {
    CharController* cc = charController.Get();
    if (!cc || cc->canChange) return;
    const int32_t before = frameCounter;
    ++frameCounter;
    if (before % 2 == 1 && isTargetShapeInside && targetShapeCache && !cc->canChange) cc->isAroundShapeHolder = true;
    // The count goes back to 0 on reaching 2147483646, an even number, so odd and even keep
    // alternating across the reset, and the increment above stays below the int32_t maximum of
    // 2147483647.
    if (frameCounter > FRAME_COUNTER_LIMIT) frameCounter = 0;
}

void AreaSubCheck::OnTriggerExit2D(Collider2D& other) {
    CharController* cc = charController.Get();
    if (!cc) return;
    GameObject& obj = other.Owner();
    if (obj.Layer() != KEEP_OVERLAP_LAYER) {
        cc->isHittingOtherChar = false;
        isHittingOtherCharSec = false;
    }
    if (!cc->canChange && isTargetShapeInside && obj.CompareTag(TargetShape::TAG)) {
        cc->isAroundShapeHolder = false;
        targetShapeCache = {};
        isTargetShapeInside = false;
    }
}

void AreaSubCheck::RegisterBindings(ComponentBindings<AreaSubCheck>& b) {
    b.Field<&AreaSubCheck::charController>("charController")
        .State<&AreaSubCheck::isTargetShapeInside>("isTargetShapeInside")
        .State<&AreaSubCheck::isHittingOtherCharSec>("isHittingOtherCharSec")
        .State<&AreaSubCheck::frameCounter>("frameCounter");
}

} // namespace figura
