// The silhouette's judgement of a character resting on it. Every physics step each sensor that stays in the
// silhouette's trigger passes the gate; a character that is released, idle and in a winning pose gets its
// closeness to the settle point measured. A single-character level accepts or rejects on closeness alone; a
// multi-character level runs a fixed, ordered rule table over the characters inside (the list), the outline
// contacts, the placements so far, the level number and the level type. Positions are taken from the
// character at the step itself, so the outcome depends on physics steps, never on frames.
#include "game/puzzle/TargetShape.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/puzzle/AreaSubCheck.h"
#include "game/puzzle/BaseCharDataHolder.h"
#include "game/puzzle/CharController.h"
#include "game/puzzle/EdgeColliderManagerShape.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/puzzle/MultiDropRules.h"
#include "game/puzzle/ParentHolder.h"

#include <algorithm>

namespace figura {

using namespace engine;

namespace {
constexpr float SEND_HOME_DELAY = 0.48f;
// The effect appears 0.167 s after the verdict and is removed 0.3 s later, at about 0.467 s, just
// before a character sent home by the same verdict starts moving at 0.48 s.
constexpr float EFFECT_SPAWN_DELAY = 0.167f;
constexpr float EFFECT_LIFETIME = 0.3f;
/// Home and settle point closer than this cannot give a closeness.
constexpr float DEGENERATE_DISTANCE = 0.01f;
} // namespace

void TargetShape::Awake() { controller = GameController::instance; }

// The order matters: the drag input has to be found before IsMultiCharLevel can answer, and that
// answer decides whether the outline manager is looked up at all.
void TargetShape::Start() {
    if (Level* lv = OwnerLevel()) {
        level = lv;
        grabAndMoveScript = lv->grabAndMoveScript;
    }
    // Reached when there is no level or the level names no drag input. The search starts at the
    // parent.
    if (!grabAndMoveScript)
        if (GameObject* p = Owner().Parent()) grabAndMoveScript = p->GetComponentInParent<GrabAndMove>();
    if (GrabAndMove* grab = grabAndMoveScript.Get()) moveBackTween = grab->moveBackTween;

    shapeFrameImgHolder = GetComponent<SpriteRenderer>();
    SpriteRenderer* frame = shapeFrameImgHolder.Get();
    if (!frame) {
        Log::Error("shapeFrameImgHolder not assigned!");
        return;
    }
    originalSprite = frame->sprite;
    // Only ProcessMulti reads the outline contacts, so a single-character level skips the search.
    // The first child with a match wins.
    if (IsMultiCharLevel())
        for (GameObject* child : Owner().Children())
            if (auto* edge = child->GetComponentInChildren<EdgeColliderManagerShape>(true)) {
                edgeColliderManagerShapeScript = edge;
                break;
            }
}

// Tries the level cached by Start, then the ancestors, then the controller's loaded level. The
// later finds are not cached here, so calls made before Start still work but search again. Can
// return null; callers have to check.
Level* TargetShape::OwnerLevel() const {
    if (Level* own = level.Get()) return own;
    if (Level* lv = Owner().GetComponentInParent<Level>()) return lv;
    const GameController* gc = controller.Get();
    return gc ? gc->CurrentLevel() : nullptr;
}

bool TargetShape::IsWinningPose(const std::string& name) const {
    return std::find(requiredWinningPos.begin(), requiredWinningPos.end(), name) != requiredWinningPos.end();
}

// Without a drag input this is false, which sends callers down the single-character path.
bool TargetShape::IsMultiCharLevel() const {
    const GrabAndMove* grab = grabAndMoveScript.Get();
    return grab && grab->isMultiCharLevel;
}

// One character can arrive here several times in a step, once per sensor. What prevents a second
// verdict is state changed by the first: an acceptance clears isActive, and a rejection takes the
// judging hold.
void TargetShape::OnTriggerStay2D(Collider2D& other) {
    if (ParentHolder* holder = other.Owner().GetComponent<ParentHolder>()) HandleCollision(*holder);
}

// The gate before any measuring. It leaves without a trace when a condition fails, because the
// next physics step asks again while the sensor stays inside.
void TargetShape::HandleCollision(ParentHolder& parentHolder) {
    if (!isEnabled || isMoveBackTweenRunning) return;
    GameObject* root = parentHolder.parentTransformHolder.Get();
    if (!root) return;
    const Vec2 latestPosition = root->transform.Position();
    CharController* cc = root->GetComponent<CharController>();
    if (!cc) return;
    // With no drag input it cannot be told whether the character is still held, so a missing one
    // blocks judging instead of counting as released.
    const GrabAndMove* grab = grabAndMoveScript.Get();
    // the drag input's move-back is never empty once it has started, so its presence is the drag input's
    if (!cc->isActive || !IsWinningPose(cc->currentAnimName) || cc->canChange || !grab || grab->isDragging) return;
    ProcessMovement(parentHolder, *cc, latestPosition);
}

// Compares the distance left to the settle point with the whole way from home; direction plays no
// part. With home (0,0) and settle (10,0), a drop at (9,0) gives (1 - 1/10) * 100 = 90, one at
// (7,0) gives 70, and one at (10,15) gives -50. The default threshold of 80 therefore allows a
// miss of up to a fifth of the home distance.
float TargetShape::Closeness(const CharController& cc, Vec2 latestPosition) {
    const BaseCharDataHolder* data = cc.dataHolderScriptableObj.get();
    if (!data) return 0.0f;
    const Vec2 home = data->fixedPosOfThisChar;
    const Vec2 settle = data->winSettelPosition;
    const float span = Distance(home, settle);
    const float off = Distance(latestPosition, settle);
    // Also keeps the division below away from a zero or tiny span.
    if (span <= DEGENERATE_DISTANCE) {
        // content error: without a span only "at the settle point" or "not" can be told
        const ObjectId id = cc.Owner().Id();
        // Judging can repeat every physics step, so the error is logged once per character id.
        if (std::find(warnedDegenerate.begin(), warnedDegenerate.end(), id) == warnedDegenerate.end()) {
            warnedDegenerate.push_back(id);
            Log::Error("character \"{}\": home and settle point are the same; closeness is 100 at the settle point "
                       "and 0 elsewhere",
                       cc.Owner().Name());
        }
        return off <= DEGENERATE_DISTANCE ? 100.0f : 0.0f;
    }
    return (1.0f - off / span) * 100.0f;
}

void TargetShape::ProcessMovement(ParentHolder& parentHolder, CharController& cc, Vec2 latestPosition) {
    // Checked before measuring because Closeness answers 0 without data, which would read as a bad
    // drop, and a rejection needs the same asset to know where home is.
    if (!cc.dataHolderScriptableObj) {
        Log::Error("character \"{}\" has no data asset; it cannot be judged", cc.Owner().Name());
        return;
    }
    const float g = Closeness(cc, latestPosition);
    // Stored before the verdict, so it holds the value of rejected drops too.
    currentClossnesObject = g;
    if (!IsMultiCharLevel()) {
        // Exactly the desired percentage is accepted. When isAroundShapeHolder is false neither
        // outcome happens: the rejection is skipped here, and CheckAndApplyPoseFeedback tests the
        // same flag.
        if (g < desiredWinPercentage && cc.isAroundShapeHolder) {
            StartMoveBackTween(parentHolder, cc, latestPosition);
            return;
        }
        isClose = true;
        CheckAndApplyPoseFeedback(cc, parentHolder, latestPosition);
        return;
    }
    ProcessMulti(parentHolder, cc, latestPosition, g);
}

// Collects the facts into a plain MultiDropInput, lets DecideMultiDrop choose, then carries out
// the returned steps in order. The choice rests on the snapshot, but the steps work on the live
// list: after a RemoveSelf, the "first" and "second" entries are those of the shortened list.
void TargetShape::ProcessMulti(ParentHolder& parentHolder, CharController& cc, Vec2 latestPosition, float g) {
    Level* lv = OwnerLevel();
    if (!lv) {
        Log::Error("TargetShape on \"{}\" has no level; the drop is not judged", Owner().Name());
        return;
    }
    auto& list = objectInsideShapeWithoutEdgeTouchHolder;
    const ObjectRef self = cc.Owner().Ref();
    const EdgeColliderManagerShape* edge = edgeColliderManagerShapeScript.Get();
    const GameController* gc = controller.Get();

    MultiDropInput in;
    in.closeEnough = g >= desiredWinPercentage;
    // No outline manager counts as an untouched outline.
    in.edgeContacts = edge ? edge->collisionCount : 0;
    in.placed = lv->currentCharToBePoseCount;
    in.needed = lv->charToBePoseCount;
    in.characters = static_cast<int>(lv->charList.size());
    in.levelId = gc ? gc->currentLevelID : 0;
    in.adsVariant = lv->levelType == LevelType::AdsLevel;
    in.excludedLevel =
        std::find(excludedLevelIDs.begin(), excludedLevelIDs.end(), in.levelId) != excludedLevelIDs.end();
    in.hitting = cc.isHittingOtherChar;
    // The object is kept, not just a flag, so that EffectOnHittingSensor can place the effect at
    // the very sensor that touched. The first match in collider order is used.
    GameObject* hittingSensor = nullptr;
    for (const auto& ref : cc.colliders) {
        const Collider2D* col = ref.Get();
        const AreaSubCheck* sensor = col ? col->Owner().GetComponent<AreaSubCheck>() : nullptr;
        if (sensor && sensor->isHittingOtherCharSec) {
            hittingSensor = &col->Owner();
            break;
        }
    }
    in.sensorHitting = hittingSensor != nullptr;
    // front() on an empty vector is undefined, so emptiness has to be tested first.
    in.firstEntryAlive = !list.empty() && list.front();
    // One flag per entry in release order, repeats included: judging A with the list [A, B, A]
    // gives [true, false, true].
    for (const ObjectRef& entry : list) in.inside.push_back(entry == self);

    // The loop binds to a member of the returned temporary, which keeps the whole result alive
    // until the loop ends.
    for (const MultiDropStep& step : DecideMultiDrop(in).steps) {
        switch (step.action) {
        case MultiDropAction::Reject: StartMoveBackTween(parentHolder, cc, latestPosition); break;
        case MultiDropAction::Accept:
            isClose = true;
            CheckAndApplyPoseFeedback(cc, parentHolder, latestPosition);
            break;
        case MultiDropAction::AcceptHeld:
            // Judging goes off before the acceptance. reenableOnSettle only carries a message into
            // ApplyPoseFeedback, which copies it for the tween's completion; it is cleared
            // straight afterwards so that a later ordinary acceptance does not inherit it.
            isEnabled = false;
            reenableOnSettle = true;
            isClose = true;
            CheckAndApplyPoseFeedback(cc, parentHolder, latestPosition);
            reenableOnSettle = false;
            break;
        case MultiDropAction::MarkClose: isClose = true; break;
        case MultiDropAction::RemoveSelf: RemoveFirst(self); break;
        case MultiDropAction::RemoveSecondEntry:
            if (list.size() > 1) list.erase(list.begin() + 1);
            break;
        case MultiDropAction::SendFirstHome: SendFirstHome(self); break;
        case MultiDropAction::SendAllHome: SendAllHome(self); break;
        case MultiDropAction::SendLastCharacterHome:
            if (!lv->charList.empty()) SendHome(lv->charList.back(), HomeVariant::One, self);
            break;
        case MultiDropAction::EffectOnFirstSensor: EffectAt(FirstSensor(cc)); break;
        case MultiDropAction::EffectOnHittingSensor: EffectAt(hittingSensor); break;
        case MultiDropAction::EffectOnHolder: EffectRoutineAt(parentHolder.Owner().transform.Position()); break;
        case MultiDropAction::SetHitting: cc.isHittingOtherChar = true; break;
        case MultiDropAction::ClearHitting: cc.isHittingOtherChar = false; break;
        case MultiDropAction::Log: Log::Info("{}", step.text); break;
        }
    }
}

// Removes one entry at most: [A, B, A] without A becomes [B, A]. An absent character is no error,
// which SendHome's completions rely on.
void TargetShape::RemoveFirst(ObjectRef who) {
    auto& list = objectInsideShapeWithoutEdgeTouchHolder;
    auto it = std::find(list.begin(), list.end(), who);
    if (it != list.end()) list.erase(it);
}

void TargetShape::SendFirstHome(ObjectRef judged) {
    if (objectInsideShapeWithoutEdgeTouchHolder.empty()) return;
    SendHome(objectInsideShapeWithoutEdgeTouchHolder.front(), HomeVariant::First, judged);
}

void TargetShape::SendAllHome(ObjectRef judged) {
    const std::vector<ObjectRef> entries = objectInsideShapeWithoutEdgeTouchHolder; // completions edit the list
    for (const ObjectRef& who : entries) SendHome(who, HomeVariant::One, judged);
}

// Starts the trip home and leaves the list alone until it completes. First then drops whichever
// entry is at the front; One drops the first entry of the traveller and the first of the judged
// character. With [A, B] and B judged, SendAllHome starts two trips: A's completion removes both
// entries, and B's finds nothing left to remove.
void TargetShape::SendHome(ObjectRef who, HomeVariant variant, ObjectRef judged) {
    GameObject* obj = who.Get();
    const CharController* cc = obj ? obj->GetComponent<CharController>() : nullptr;
    GrabAndMove* grab = grabAndMoveScript.Get();
    if (!cc || !cc->dataHolderScriptableObj || !grab) {
        if (obj)
            Log::Warn("character \"{}\" cannot be sent home: no controller, data asset or drag input", obj->Name());
        return;
    }
    // The completion runs well after this call returns, so it holds a reference it can test
    // instead of a bare this.
    ComponentRef<TargetShape> self(this);
    MoveBackOptions o;
    o.who = who;
    o.home = cc->dataHolderScriptableObj->fixedPosOfThisChar;
    o.delay = SEND_HOME_DELAY;
    o.holdOnStart = HOLD_INPUT | HOLD_JUDGING;
    o.link = Owner().Ref();
    o.onComplete = [self, variant, who, judged] {
        TargetShape* s = self.Get();
        if (!s) return;
        auto& list = s->objectInsideShapeWithoutEdgeTouchHolder;
        if (variant == HomeVariant::First) {
            if (!list.empty()) list.erase(list.begin());
        } else {
            s->RemoveFirst(who);
            s->RemoveFirst(judged);
        }
    };
    // Kept on the drag input because StartMoveBackTween and ApplyPoseFeedback look there for a
    // move-back to stop.
    grab->moveBackTween = StartMoveBack(*grab, this, std::move(o));
}

void TargetShape::EffectRoutineAt(Vec2 position) {
    SpawnCharCollisionEffect(position, EFFECT_SPAWN_DELAY, EFFECT_LIFETIME);
}

// Null is expected: a character may have no sensor, or none that touches. The position is read now
// although the copy appears later, so the effect stays at the point of contact even if the
// character moves on.
void TargetShape::EffectAt(GameObject* obj) {
    if (!obj) return;
    Log::Info("Char collide effect");
    EffectRoutineAt(obj->transform.Position());
}

// Takes the order of cc.colliders, passing over references that are gone and colliders without an
// AreaSubCheck. Null when none qualifies.
GameObject* TargetShape::FirstSensor(const CharController& cc) const {
    for (const auto& ref : cc.colliders)
        if (const Collider2D* col = ref.Get(); col && col->Owner().GetComponent<AreaSubCheck>()) return &col->Owner();
    return nullptr;
}

// Each string is the name a member is registered under, independent of the C++ identifier.
// Renaming a member leaves it as it is; changing the string, odd spelling included, breaks data
// that uses the old name.
void TargetShape::RegisterBindings(ComponentBindings<TargetShape>& b) {
    b.Field<&TargetShape::requiredWinningPos>("requiredWinningPos")
        .Field<&TargetShape::wrongPosWasDropedVisualFeedback>("wrongPosWasDropedVisualFeedback")
        .Field<&TargetShape::correctPosWasDropedVisualFeedback>("correctPosWasDropedVisualFeedback")
        .Field<&TargetShape::posterSprite>("posterSprite")
        .Field<&TargetShape::isEnabled>("isEnabled")
        .Field<&TargetShape::desiredWinPercentage>("desiredWinPercentage")
        .Field<&TargetShape::collideEffectTemplate>("collideEffectTemplate")
        .Field<&TargetShape::excludedLevelIDs>("excludedLevelIDs")
        .State<&TargetShape::isClose>("isClose")
        .State<&TargetShape::isMoveBackTweenRunning>("isMoveBackTweenRunning")
        .State<&TargetShape::currentClossnesObject>("currentClossnesObject")
        .State<&TargetShape::objectInsideShapeWithoutEdgeTouchHolder>("objectInsideShapeWithoutEdgeTouchHolder")
        .Operation<&TargetShape::WrongPoseDropedVisaulFeedBack>("WrongPoseDropedVisaulFeedBack")
        .Operation<&TargetShape::CorrectPoseDropedVisaulFeedBack>("CorrectPoseDropedVisaulFeedBack")
        .Operation<&TargetShape::PosterOpacity>("PosterOpacity")
        .Operation<&TargetShape::ActivateScript>("ActivateScript")
        .Operation<&TargetShape::DeActivateScript>("DeActivateScript");
}

} // namespace figura
