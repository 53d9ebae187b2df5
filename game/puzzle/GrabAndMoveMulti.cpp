/*
 * Drives input on levels with several characters and decides at release who stays, who goes home
 * and who is rejected. A press grabs, holding drags, and a release first handles a tap and then
 * runs the drop, which lists the character, sends it home or asks the level rules. The
 * silhouette's list is the shared state: a press takes the character off, a drop inside appends
 * it, and move-back completions remove entries later.
 */
#include "game/puzzle/GrabAndMove.h"

// Multi-character levels: a press picks the character whose sensor bounds centre is nearest the pointer
// (placed characters are skipped), one character at a time is selected (big grab marker, outline, drawn on
// top), and a release applies the rules below over the silhouette's list, its outline contacts, the
// placed count and the level number. A winning pose released inside is only listed; the silhouette
// judges it.

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/puzzle/AreaSubCheck.h"
#include "game/puzzle/BaseCharDataHolder.h"
#include "game/puzzle/CharController.h"
#include "game/puzzle/EdgeColliderManagerShape.h"
#include "game/puzzle/ItemHolding.h"
#include "game/puzzle/ParentHolder.h"
#include "game/puzzle/TargetShape.h"

#include <algorithm>
#include <limits>

namespace figura {

using namespace engine;

namespace {
// Props sit one above their skeleton, and the selected pair lies above the unselected pair: a
// selected skeleton at 2023 covers another character's prop at 2021.
constexpr int SELECTED_ORDER = 2023;
constexpr int SELECTED_PROP_ORDER = 2024;
constexpr int OTHER_ORDER = 2020;
constexpr int OTHER_PROP_ORDER = 2021;

bool Listed(const std::vector<ObjectRef>& list, const GameObject& obj) {
    return std::any_of(list.begin(), list.end(), [&](const ObjectRef& r) { return r.Get() == &obj; });
}

// The first prop's order stands for both: if it already equals propOrder, or there is no first
// prop, the second is left as it is.
void SetSelectionOrders(CharController& cc, int skeletonOrder, int propOrder) {
    if (SkeletonAnimation* skel = cc.SkeletonAnim()) skel->SetSortingOrder(skeletonOrder);
    auto* items = cc.GetComponent<ItemHolding>();
    SpriteRenderer* first = items ? items->charHoldingObject.Get() : nullptr;
    if (!first || first->sortingOrder == propOrder) return;
    first->sortingOrder = propOrder;
    if (SpriteRenderer* second = items->charHoldingObjectSecondary.Get()) second->sortingOrder = propOrder;
}
} // namespace

void GrabAndMove::MultiCharGrabAndMoveLogic() {
    if (!isMultiCharLevel) return;
    const Frame f = ReadPointer();
    if (!f.input) return;

    if (f.input->GetPointerDown()) {
        PressBegin(f);
        auto* physics = GetScene().GetSystem<PhysicsWorld>();
        // This hit only decides whether the press counts; the character is picked below from the
        // colliders under the pointer. A hit also proves physics is non-null, so the overlap call
        // needs no check.
        const RaycastHit2D hit =
            physics ? physics->Raycast(f.world, Vec2{}, PhysicsWorld::UNLIMITED, draggableLayer) : RaycastHit2D{};
        const GameObject* hitObj = hit ? &hit.collider->Owner() : nullptr;
        if (hitObj && hitObj->CompareTag(draggableTag) && (draggableLayer & Layers::Mask(hitObj->Layer())) != 0) {
            GameObject* chosen = nullptr;
            float best = std::numeric_limits<float>::infinity();
            // With sensor centres 0.4 and 0.9 units from the pointer, the one at 0.4 wins; on a
            // tie the first returned stays, because the test is strict. Colliders that lead to no
            // parent object drop out.
            for (Collider2D* c : physics->OverlapPoint(f.world, Layers::ALL)) {
                const auto* holder = c->Owner().GetComponent<ParentHolder>();
                GameObject* root = holder ? holder->parentTransformHolder.Get() : nullptr;
                if (!root) continue;
                // a placed character keeps its sensors on for the rules, but must not be picked up again
                if (const auto* rootCc = root->GetComponent<CharController>();
                    rootCc && (!rootCc->isActive || !rootCc->Enabled()))
                    continue;
                const float d = Distance(c->Bounds().Center(), f.world);
                if (d < best) {
                    best = d;
                    chosen = root;
                }
            }
            if (!chosen) {
                closeClickObj = {};
            } else {
                closeClickObj = chosen->Ref();
                if (CharController* cc = chosen->GetComponent<CharController>()) {
                    BeginGrab(*chosen, f.world);
                    ColliderSetAfterSelectionOfChar();
                    if (const Level* level = CurrentLevel())
                        for (const ObjectRef& ref : level->charList)
                            if (GameObject* o = ref.Get())
                                if (auto* other = o->GetComponent<CharController>()) other->OutlineStatus(false);
                    cc->OutlineStatus(true);
                    if (TargetShape* shape = Shape()) {
                        auto& list = shape->objectInsideShapeWithoutEdgeTouchHolder;
                        // A character in hand must not count in the rules. MultiCharDrop appends
                        // it again, so it stands behind those listed earlier, and SendFirstHome
                        // finds the other character at the front.
                        auto it = std::find_if(list.begin(), list.end(),
                                               [&](const ObjectRef& r) { return r.Get() == chosen; });
                        if (it != list.end()) list.erase(it);
                    }
                }
            }
        }
    }

    if (f.input->GetPointer() && grabbedObjectTransform) Hold(f);

    if (f.input->GetPointerUp()) {
        Hold(f);
        SettleSensors();
        isDragging = false;
        // The tap must precede the drop: it can advance the pose and sets grabbedObjectTransform,
        // so the drop below works on the tapped character after its pose change.
        if (IsTap(f.screen) && closeClickObj) OnTapDetectedMulti(closeClickObj.Get());
        if (GameObject* obj = grabbedObjectTransform.Get())
            if (CharController* cc = obj->GetComponent<CharController>()) MultiCharDrop(*cc);
    }
}

// Splits on whether the character is around the silhouette and whether its pose is required.
// Outside, it is sent home and unlisted at once instead of on completion, except that an inactive
// character in a required pose is left alone.
void GrabAndMove::MultiCharDrop(CharController& cc) {
    const bool around = cc.isAroundShapeHolder;
    StopMoveBack();
    const Vec2 from = cc.GetTransform().Position();
    const bool required = IsRequiredPose(cc);
    TargetShape* shape = Shape();
    GameObject& obj = cc.Owner();

    if (around && required) {
        if (cc.canChange) return;
        if (cc.isActive) {
            if (shape) shape->objectInsideShapeWithoutEdgeTouchHolder.push_back(obj.Ref());
            cc.OutlineStatus(false);
        }
        grabbedObjectTransform = {};
    } else if (around && !required) {
        // Listing must come before the rules, because they count this character too: one listed
        // earlier plus this one gives n == 2.
        if (shape && !Listed(shape->objectInsideShapeWithoutEdgeTouchHolder, obj)) {
            shape->objectInsideShapeWithoutEdgeTouchHolder.push_back(obj.Ref());
            cc.OutlineStatus(false);
        }
        MultiWrongPoseRules(cc, from);
    } else if (!around && !required) {
        moveBackTween = MoveBackHome(cc, from, false);
        RemoveFromList(obj);
    } else if (cc.isActive) {
        moveBackTween = MoveBackHome(cc, from, true);
        RemoveFromList(obj);
    }
}

// The first matching branch wins; if none matches, the character stays where it was dropped,
// listed and still grabbed. Example: on level 25, with one character listed earlier and an outline
// contact, touched and n == 2 hold, so the dropped one is rejected and the front entry goes home.
// Without a game controller id is 0, which lies in neither band.
void GrabAndMove::MultiWrongPoseRules(CharController& cc, Vec2 from) {
    const TargetShape* shape = Shape();
    const Level* level = CurrentLevel();
    const GameController* gc = gameController.Get();
    const int id = gc ? gc->currentLevelID : 0;
    const size_t n = shape ? shape->objectInsideShapeWithoutEdgeTouchHolder.size() : 0;
    const EdgeColliderManagerShape* edge = shape ? shape->edgeColliderManagerShapeScript.Get() : nullptr;
    const bool touched = edge && edge->IsColliding();
    const bool free = !touched;
    const int placed = level ? level->currentCharToBePoseCount : 0;
    const size_t characters = level ? level->charList.size() : 0;
    const bool hitting = cc.isHittingOtherChar;

    if ((id >= 1 && id <= 50) || (id >= 61 && id <= 70)) {
        // The three level-specific cases must stay ahead of the general free && n == 1 branch,
        // which would otherwise take them. They reject a wrong pose that other levels of this band
        // let lie.
        if (free && n == 1 && placed == 1 && id == 11) {
            Log::Info("level-11");
            RejectMulti(cc, from);
        } else if (free && n == 1 && placed == 1 && id == 18) {
            Log::Info("level-18");
            RejectMulti(cc, from);
            CollideEffectOnChar(cc);
        } else if (free && n == 1 && placed == 1 && id == 43) {
            Log::Info("level-18");
            RejectMulti(cc, from);
        } else if (free && n == 1) {
            // stays where it was released, listed, and the grab stays
        } else if (touched && n == 1) {
            RejectMulti(cc, from);
        } else if (touched && n == 2) {
            RejectMulti(cc, from);
            SendFirstHome();
        } else if (free && n == 2) {
            // Freezes input at once, outside the counted holds. The flag clears when the last
            // counted input hold is released, so this branch depends on the move-backs started
            // below.
            isScriptFreeze = true;
            CollideEffectOnSensor(cc);
            RejectMulti(cc, from);
            SendFirstHome();
        }
        return;
    }
    if (id >= 51 && id <= 60) {
        // One free character, or two when the dropped one hits nobody, may stay. With n == 2, free
        // and hitting, the effect is spawned, the drop is rejected and both entries go home.
        if (free && n > 1 && hitting) {
            Log::Info("newRule 2");
            CollideEffectOnSensor(cc);
            RejectMulti(cc, from);
            SendAllHome();
        } else if (free && n == 3 && !hitting) {
            Log::Info("newRule 4");
            RejectMulti(cc, from);
            SendAllHome();
        } else if (touched && n == 3 && !hitting) {
            Log::Info("newRule 4");
            RejectMulti(cc, from);
            SendAllHome();
        } else if (touched && n == 1) {
            Log::Info("newRule 1");
            RejectMulti(cc, from);
        } else if (touched && n == 2) {
            Log::Info("newRule 5");
            RejectMulti(cc, from);
            SendAllHome();
        } else if (characters == 3 && touched && n == 3 && hitting) {
            // Three entries with both an outline contact and a hit get here only if the level has
            // exactly three characters.
            Log::Info("newRule 4");
            RejectMulti(cc, from);
            SendAllHome();
        }
    }
}

// Lets go of the character but keeps it listed until its move-back completes, so SendFirstHome and
// SendAllHome, called right after, still see it.
void GrabAndMove::RejectMulti(CharController& cc, Vec2 from) {
    WrongPoseDropedVisaulFeedBackInit();
    ComponentRef<GrabAndMove> self(this);
    const ObjectRef who = cc.Owner().Ref();
    moveBackTween = MoveBackWrong(cc, from, [self, who] {
        GrabAndMove* g = self.Get();
        if (GameObject* o = who.Get(); g && o) g->RemoveFromList(*o);
    });
    cc.PlayCurrentAnimWrongVariant();
    cc.DisableHoldingEffectForXSeconds();
    grabbedObjectTransform = {};
}

// The list changes only on completion, about 0.48 + 0.2 = 0.68 seconds after the call. A missing
// controller or missing character data gives a null handle, and the callers then keep the previous
// moveBackTween.
TweenHandle GrabAndMove::SendListedHome(GameObject& obj, bool firstEntry) {
    const CharController* cc = obj.GetComponent<CharController>();
    if (!cc || !cc->dataHolderScriptableObj) return {};
    TargetShape* shape = Shape();
    ComponentRef<TargetShape> shapeRef(shape);
    const ObjectRef who = obj.Ref();
    MoveBackOptions o;
    o.who = who;
    o.home = cc->dataHolderScriptableObj->fixedPosOfThisChar;
    o.delay = SEND_HOME_DELAY;
    o.holdOnStart = HOLD_INPUT | HOLD_JUDGING;
    o.onComplete = [shapeRef, who, firstEntry] {
        TargetShape* s = shapeRef.Get();
        if (!s) return;
        auto& list = s->objectInsideShapeWithoutEdgeTouchHolder;
        // Removal by position takes whatever is at the front at completion; removal by identity
        // does nothing if the character has already gone.
        if (firstEntry) {
            if (!list.empty()) list.erase(list.begin());
        } else if (auto it = std::find(list.begin(), list.end(), who); it != list.end()) {
            list.erase(it);
        }
    };
    return StartMoveBack(*this, shape, std::move(o));
}

void GrabAndMove::SendFirstHome() {
    const TargetShape* shape = Shape();
    if (!shape || shape->objectInsideShapeWithoutEdgeTouchHolder.empty()) return;
    if (GameObject* first = shape->objectInsideShapeWithoutEdgeTouchHolder.front().Get())
        if (TweenHandle h = SendListedHome(*first, true); !h.IsNull()) moveBackTween = h;
}

// The dropped character is still listed, so it gets this move-back besides the one from its
// rejection. moveBackTween ends as the last non-null handle started.
void GrabAndMove::SendAllHome() {
    const TargetShape* shape = Shape();
    if (!shape) return;
    // a copy: completions change the list, and cc may be listed twice
    const std::vector<ObjectRef> entries = shape->objectInsideShapeWithoutEdgeTouchHolder;
    for (const ObjectRef& ref : entries)
        if (GameObject* o = ref.Get())
            if (TweenHandle h = SendListedHome(*o, false); !h.IsNull()) moveBackTween = h;
}

void GrabAndMove::CollideEffectOnChar(CharController& cc) {
    if (!cc.isHittingOtherChar) return;
    Log::Info("spawn effect on char");
    SpawnCharCollisionEffect(cc.GetTransform().Position(), EFFECT_SPAWN_DELAY, EFFECT_LIFETIME);
}

// Spawns at most one effect, at the first collider whose object has an AreaSubCheck. Its copy is
// due to go after 0.167 + 0.3 = 0.467 seconds, just before the 0.48 second send-home delay ends.
void GrabAndMove::CollideEffectOnSensor(CharController& cc) {
    if (!cc.isHittingOtherChar) return;
    for (const auto& ref : cc.colliders) {
        const Collider2D* c = ref.Get();
        if (!c || !c->Owner().GetComponent<AreaSubCheck>()) continue;
        Log::Info("Char collide effect");
        SpawnCharCollisionEffect(c->Owner().transform.Position(), EFFECT_SPAWN_DELAY, EFFECT_LIFETIME);
        return;
    }
}

// Takes out one entry at most, so a character listed twice stays listed once; the others keep
// their order.
void GrabAndMove::RemoveFromList(const GameObject& obj) {
    TargetShape* shape = Shape();
    if (!shape) return;
    auto& list = shape->objectInsideShapeWithoutEdgeTouchHolder;
    auto it = std::find_if(list.begin(), list.end(), [&](const ObjectRef& r) { return r.Get() == &obj; });
    if (it != list.end()) list.erase(it);
}

void GrabAndMove::OnTapDetectedMulti(GameObject* closeGrab) {
    CharController* cc = GetOrCacheCharController(closeGrab);
    if (GameObject* prev = previousGrab.Get())
        if (auto* p = prev->GetComponent<CharController>()) {
            p->firstClick = false;
            p->OutlineStatus(false);
        }
    if (!cc) {
        Log::Error("CharController not found on grabbedObjectTransform");
        return;
    }
    previousGrab = cc->Owner().Ref();
    grabbedObjectTransform = cc->Owner().Ref();
    GameObject* marker = cc->holdingEffect.Get();
    if (auto* circle = marker ? marker->GetComponent<CircleCollider2D>() : nullptr)
        circle->radius = SELECTED_MARKER_RADIUS;
    const Frame f = ReadPointer();
    if (Distance(f.world, cc->GrabPoint()) <= GRAB_RADIUS) {
        cc->firstClick = true;
        cc->PlayNextAnimation();
    }
    ColliderSetAfterSelectionOfChar();
}

void GrabAndMove::ColliderSetAfterSelectionOfChar() {
    const Level* level = CurrentLevel();
    const GameObject* grabbed = grabbedObjectTransform.Get();
    if (!level || level->charList.empty() || !grabbed) return;
    for (const ObjectRef& ref : level->charList) {
        GameObject* o = ref.Get();
        CharController* cc = o ? o->GetComponent<CharController>() : nullptr;
        GameObject* marker = cc ? cc->holdingEffect.Get() : nullptr;
        auto* circle = marker ? marker->GetComponent<CircleCollider2D>() : nullptr;
        // A character without a marker circle keeps its sorting orders as well, since they are set
        // further down in this pass.
        if (!circle) continue;
        const bool selected = o == grabbed;
        circle->radius = selected ? SELECTED_MARKER_RADIUS : OTHER_MARKER_RADIUS;
        if (selected) SetSelectionOrders(*cc, SELECTED_ORDER, SELECTED_PROP_ORDER);
        else SetSelectionOrders(*cc, OTHER_ORDER, OTHER_PROP_ORDER);
    }
}

} // namespace figura
