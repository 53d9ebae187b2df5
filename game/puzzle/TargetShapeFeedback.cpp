// The outcomes of the silhouette's judgement: a rejection waits, sends the character home and costs a life;
// an acceptance glides the character to its settle point and counts it on the level; plus the silhouette's
// pictures, the poster fade and the collision effect. Move-backs go through MoveBack, whose holds are let go
// when they complete and when they are stopped early, so a stopped tween never leaves judging or input off.
#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/tween/TweenSystem.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/puzzle/BaseCharDataHolder.h"
#include "game/puzzle/CharController.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/puzzle/ItemHolding.h"
#include "game/puzzle/ParentHolder.h"
#include "game/puzzle/TargetShape.h"
#include "game/show/Hint.h"
#include "game/show/HintManager.h"
#include "game/show/SoundManager.h"

#include <exception>

namespace figura {

using namespace engine;

namespace {
constexpr float REJECT_DELAY = 0.5f;
// A placement takes 0.05 + 0.15 = 0.2 s in a single-character level and 0.05 + 0.2 = 0.25 s in a
// multi-character one.
constexpr float SETTLE_DELAY = 0.05f;
constexpr float SETTLE_TIME_SINGLE = 0.15f;
constexpr float SETTLE_TIME_MULTI = 0.2f;
constexpr int SORT_SINGLE_SKELETON = 999;
constexpr int SORT_SINGLE_PROPS = 999;
constexpr int SORT_MULTI_SKELETON = 998;
constexpr int SORT_MULTI_PROPS = 1011;
// Equal to REJECT_DELAY, so the original picture returns at about the moment the rejected
// character sets off for home. Changing only one of them separates the two events.
constexpr float WRONG_PICTURE_TIME = 0.5f;
constexpr float POSTER_FADE_TIME = 0.5f;

/// A description of a live object built from its registered configured fields, for copying it.
Json Describe(const GameObject& obj, const ComponentRegistry& registry) {
    // Produces the layout that InstantiateCollideEffect hands to Prefab::Build, so the keys here
    // have to match what Build reads. The transform is written in local values, which keeps nested
    // children in place relative to their parents.
    Json d;
    d["name"] = obj.Name();
    d["tag"] = obj.Tag();
    d["layer"] = obj.Layer();
    d["active"] = obj.ActiveSelf();
    d["position"] = Json::array({obj.transform.LocalPosition().x, obj.transform.LocalPosition().y});
    d["rotation"] = obj.transform.LocalRotation();
    d["scale"] = Json::array({obj.transform.LocalScale().x, obj.transform.LocalScale().y});
    Json comps = Json::array();
    for (const auto& c : obj.Components()) {
        const ComponentTypeInfo* info = registry.TypeOf(*c);
        // A component type that is unregistered or has no create function could not be rebuilt
        // from the description, so it is left out.
        if (!info || !info->create) continue;
        Json fields = Json::object();
        // Only configured fields are taken. Run-time state stays behind, and the copy starts as a
        // freshly loaded object would.
        for (const FieldBinding& f : info->fields)
            if (f.configured && f.write) fields[f.name] = f.write(*c);
        comps.push_back(Json{{"type", info->name}, {"enabled", c->Enabled()}, {"fields", std::move(fields)}});
    }
    d["components"] = std::move(comps);
    Json children = Json::array();
    for (const GameObject* ch : obj.Children()) children.push_back(Describe(*ch, registry));
    d["children"] = std::move(children);
    return d;
}
} // namespace

void TargetShape::StartMoveBackTween(ParentHolder& parentHolder, CharController& cc, Vec2 latestPosition) {
    // ProcessMulti does not test isAroundShapeHolder before asking for a rejection, so it is
    // tested here. Leaving at this point changes nothing: no hold, no picture, no tween.
    if (!cc.isAroundShapeHolder || !IsWinningPose(cc.currentAnimName)) return;
    GrabAndMove* grab = grabAndMoveScript.Get();
    GameObject* root = parentHolder.parentTransformHolder.Get();
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    // Everything the rejection needs is checked before the first hold is taken, so a failure
    // cannot leave input or judging held.
    if (!grab || !root || !tweens || !cc.dataHolderScriptableObj) {
        Log::Error("character \"{}\" cannot be sent back: no drag input, root, tweens or data asset",
                   cc.Owner().Name());
        return;
    }
    // the new holds are taken before the interrupted move-back lets its own go, so nothing flickers back on
    const TweenHandle interrupted = grab->moveBackTween;
    MoveBackOptions o;
    o.who = root->Ref();
    o.home = cc.dataHolderScriptableObj->fixedPosOfThisChar;
    // The trip starts from the position that was judged, not from wherever the character is once
    // the delay has passed.
    o.from = latestPosition;
    o.delay = REJECT_DELAY;
    o.holdNow = HOLD_INPUT | HOLD_JUDGING;
    // judging waits for this rejection's own end when it stopped another move-back
    if (interrupted.IsPlaying()) o.holdNow |= HOLD_REJECTION;
    o.link = Owner().Ref();
    grab->moveBackTween = StartMoveBack(*grab, this, std::move(o));
    // grab->moveBackTween already names the new tween, so the copy taken earlier is the only way
    // left to reach the old one.
    if (interrupted.IsPlaying()) interrupted.Kill(); // stopped where it is
    // the level's own silhouette is this one, which is all the drag input's hand-over would reach
    WrongPoseDropedVisaulFeedBack();

    cc.PlayCurrentAnimWrongVariant();
    cc.DisableHoldingEffectForXSeconds();
}

// The judging code sets isClose just before calling, so for those calls isAroundShapeHolder is
// what decides.
void TargetShape::CheckAndApplyPoseFeedback(CharController& cc, ParentHolder& parentHolder, Vec2 latestPosition) {
    if (isClose && cc.isAroundShapeHolder) ApplyPoseFeedback(parentHolder, cc, latestPosition);
}

// Falls back to a search of the children when the character's skeleton reference is empty. Without
// any skeleton the props keep their order too, so the two never end up half changed.
void TargetShape::SettleSorting(CharController& cc, int skeletonOrder, int propsOrder) {
    SkeletonAnimation* skeleton = cc.skeletonAnimation.Get();
    if (!skeleton) skeleton = cc.Owner().GetComponentInChildren<SkeletonAnimation>(true);
    if (!skeleton) {
        Log::Warn("character \"{}\" has no skeleton; its sorting order is unchanged", cc.Owner().Name());
        return;
    }
    skeleton->SetSortingOrder(skeletonOrder);
    if (const ItemHolding* items = cc.Owner().GetComponentInChildren<ItemHolding>(true)) {
        if (SpriteRenderer* a = items->charHoldingObject.Get()) a->sortingOrder = propsOrder;
        if (SpriteRenderer* b = items->charHoldingObjectSecondary.Get()) b->sortingOrder = propsOrder;
    }
}

// Checks what it needs, switches the character off, starts the glide, and counts the placement at
// once, without waiting for the glide to end. A missing level is allowed: the character still
// settles, but nothing is counted and no hint is hidden.
void TargetShape::ApplyPoseFeedback(ParentHolder& parentHolder, CharController& cc, Vec2 latestPosition) {
    GameObject* root = parentHolder.parentTransformHolder.Get();
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    Level* lv = OwnerLevel();
    if (!root || !tweens || !cc.dataHolderScriptableObj) {
        Log::Error("character \"{}\" cannot settle: no root, tweens or data asset", cc.Owner().Name());
        return;
    }
    const bool multi = IsMultiCharLevel();
    // Copied because ProcessMulti clears the member as soon as this call returns, long before the
    // completion reads it.
    const bool reenable = reenableOnSettle;
    ComponentRef<TargetShape> self(this);
    ComponentRef<CharController> ccRef(&cc);
    ComponentRef<Level> levelRef(lv);
    HintManager* hints = lv ? lv->hintManagerScript.Get() : nullptr;

    // Both helpers capture by reference, which works because they are called only inside this
    // function. The OnComplete callbacks outlive it, so they capture their references by value.
    auto prepare = [&] {
        // Closes the gate in HandleCollision. Without it, another sensor of the same character
        // could have the placement counted again.
        cc.isActive = false;
        cc.SetEnabled(false);
        cc.canChangePosAnymore = false;
        // Stopped before the settle tween is created, so that a move-back of this character does
        // not pull it towards home during the glide.
        if (GrabAndMove* grab = grabAndMoveScript.Get(); grab && grab->moveBackTween.IsPlaying())
            grab->moveBackTween.Kill();
        cc.OutlineStatus(false);
    };
    auto settle = [&](float time) {
        return tweens->Move(root->Ref(), cc.dataHolderScriptableObj->winSettelPosition, time)
            .SetFrom(latestPosition)
            .SetEase(Ease::OutCubic)
            .SetDelay(SETTLE_DELAY)
            .SetLink(Owner().Ref());
    };

    if (!multi) {
        if (SoundManager* sm = SoundManager::instance) sm->PlayAudioClip(sm->correctPosDrop);
        CorrectPoseDropedVisaulFeedBack();
        cc.DisableHoldingEffect();
        prepare();
        // The colliders go off only once the glide is over. The silhouette is needed for its own
        // edge colliders; the character may be gone by then, and the edges are still disabled.
        settle(SETTLE_TIME_SINGLE).OnComplete([self, ccRef] {
            TargetShape* s = self.Get();
            CharController* c = ccRef.Get();
            if (!s) return;
            if (c) s->CloseColliderOfPlayer(*c);
            try {
                std::vector<EdgeCollider2D*> edges;
                s->Owner().GetComponentsInChildren(edges, true);
                for (EdgeCollider2D* e : edges) e->SetEnabled(false);
            } catch (const std::exception& e) {
                Log::Error("An error occurred while disabling EdgeColliders: {}", e.what());
            }
        });
        SettleSorting(cc, SORT_SINGLE_SKELETON, SORT_SINGLE_PROPS);
        if (lv) {
            // Raised at acceptance, so code reading the count during the glide already sees this
            // character as placed.
            ++lv->currentCharToBePoseCount;
            if (hints && hints->IsCurrentHintActive()) lv->HideHint();
        }
        return;
    }

    cc.DisableHoldingEffect();
    prepare();
    settle(SETTLE_TIME_MULTI).OnComplete([self, ccRef, levelRef, reenable] {
        TargetShape* s = self.Get();
        if (!s) return;
        if (CharController* c = ccRef.Get()) s->CloseColliderOfPlayer(*c);
        // the rule that disabled judging for this placement has nothing else to switch it back on
        const Level* l = levelRef.Get();
        // The count was raised before this runs. With 3 needed, the second placement gives 2 < 3
        // and judging resumes; with 2 needed, 2 < 2 is false and it stays off. A won level or a
        // running win sequence also keeps it off, while a missing level does not.
        if (reenable &&
            (!l || (!l->isWin && !l->winGameSequenceRoutine && l->currentCharToBePoseCount < l->charToBePoseCount)))
            s->isEnabled = true;
    });
    SettleSorting(cc, SORT_MULTI_SKELETON, SORT_MULTI_PROPS);
    if (SoundManager* sm = SoundManager::instance) sm->PlayAudioClip(sm->correctPosDrop);
    if (lv) {
        ++lv->currentCharToBePoseCount;
        // The correct picture waits for the last character. Equality makes it appear at the one
        // placement that completes the set.
        if (lv->currentCharToBePoseCount == lv->charToBePoseCount) CorrectPoseDropedVisaulFeedBack();
        // only the shown hint of this character closes; another character's stays
        if (hints && hints->IsCurrentHintActive()) {
            // The loop runs over a copy, so HideHint may change the manager's list without
            // invalidating it.
            const std::vector<ComponentRef<Hint>> list = hints->hints;
            for (const ComponentRef<Hint>& ref : list) {
                const Hint* h = ref.Get();
                const SpriteRenderer* picture = h ? h->spriteRenderer.Get() : nullptr;
                if (picture && picture->Enabled() && h->relatedTargert == cc.Owner().Ref()) lv->HideHint();
            }
        }
    }
}

// Swaps the picture at once and leaves the way back to a routine. Both feedback pictures have to
// be set, even though only the wrong one is shown here.
void TargetShape::WrongPoseDropedVisaulFeedBack() {
    SpriteRenderer* frame = shapeFrameImgHolder.Get();
    if (!frame || !wrongPosWasDropedVisualFeedback || !correctPosWasDropedVisualFeedback) {
        Log::Error("One or more required components are not assigned in the Inspector.");
        return;
    }
    frame->sprite = wrongPosWasDropedVisualFeedback;
    ComponentRef<TargetShape> self(this);
    // The reference is passed as a parameter, not captured: parameters are copied into the
    // coroutine's frame, while captures live in the lambda object, which is gone by the time the
    // wait ends.
    StartRoutine([](ComponentRef<TargetShape> me) -> Routine {
        co_await WaitForSeconds(WRONG_PICTURE_TIME);
        TargetShape* s = me.Get();
        SpriteRenderer* f = s ? s->shapeFrameImgHolder.Get() : nullptr;
        // a correct picture set meanwhile stays
        if (f && f->sprite == s->wrongPosWasDropedVisualFeedback) f->sprite = s->originalSprite;
    }(self));
}

void TargetShape::CorrectPoseDropedVisaulFeedBack() {
    if (SpriteRenderer* frame = shapeFrameImgHolder.Get()) frame->sprite = correctPosWasDropedVisualFeedback;
}

// Called from the settle completions, so the character keeps these colliders while it glides.
void TargetShape::CloseColliderOfPlayer(CharController& charCtrl) {
    for (const auto& ref : charCtrl.colliderHolder)
        if (Collider2D* c = ref.Get()) c->SetEnabled(false);
}

void TargetShape::PosterOpacity() {
    GameObject* poster = posterSprite.Get();
    SpriteRenderer* sr = poster ? poster->GetComponent<SpriteRenderer>() : nullptr;
    if (!sr) {
        Log::Error("posterSprite \"{}\" has no SpriteRenderer", poster ? poster->Name() : std::string("(none)"));
        return;
    }
    if (auto* tweens = GetScene().GetSystem<TweenSystem>()) tweens->Fade(*sr, 1.0f, POSTER_FADE_TIME);
}

// Judges nothing by itself; the next physics step with a sensor inside the trigger does.
void TargetShape::ActivateScript() { isEnabled = true; }

// Stops new verdicts only. Tweens already running go on, and a placement made through AcceptHeld
// can switch judging on again when it settles.
void TargetShape::DeActivateScript() { isEnabled = false; }

// Copies the template by describing it as JSON and building a new object from that. An unset
// template is a normal case and gives null without a log entry.
GameObject* TargetShape::InstantiateCollideEffect(Vec2 position) {
    GameObject* tpl = collideEffectTemplate.Get();
    if (!tpl) return nullptr;
    auto* assets = GetScene().GetSystem<Assets>();
    const ComponentRegistry* registry = assets ? assets->Registry() : nullptr;
    if (!registry) {
        Log::Error("collideEffectTemplate \"{}\" cannot be copied: no component registry", tpl->Name());
        return nullptr;
    }
    Json root = Describe(*tpl, *registry);
    // The template itself is inactive, so the root has to be switched on in the description. Its
    // children keep their own flags.
    root["active"] = true;
    const Json description{{"version", 1}, {"root", std::move(root)}};
    GameObject* copy =
        Prefab::Build(GetScene(), *registry, assets, description, "collideEffectTemplate", tpl->Parent(), true);
    if (!copy) return nullptr;
    // The description carries the template's own placement, so position and rotation are
    // overwritten after building.
    copy->transform.SetPosition(position);
    copy->transform.SetRotation(0.0f);
    return copy;
}

Routine TargetShape::SpawnAndDestroyEffect(Vec2 targetPos, float delayBeforeSpawn, float delayBeforeDestroy) {
    co_await WaitForSeconds(delayBeforeSpawn);
    // Held as a reference across the wait because the copy may be destroyed by something else in
    // the meantime.
    const ObjectRef copy = InstantiateCollideEffect(targetPos);
    co_await WaitForSeconds(delayBeforeDestroy);
    if (GameObject* c = copy.Get()) GetScene().Destroy(*c);
}

// Returns at once. Several calls run side by side, each with its own copy and its own timing.
void TargetShape::SpawnCharCollisionEffect(Vec2 targetPos, float delayBeforeSpawn, float delayBeforeDestroy) {
    StartRoutine(SpawnAndDestroyEffect(targetPos, delayBeforeSpawn, delayBeforeDestroy));
}

} // namespace figura
