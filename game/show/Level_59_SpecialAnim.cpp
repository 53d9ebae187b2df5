/*
 * Hangs an object on a drawn thread and lowers it on request. Start builds the thread from its
 * template and keeps references to the new object and its line. LateUpdate then sets the line's
 * two ends afresh from the top point and the moved object, so MoveSpiderDown only has to tween
 * positions and the line follows by itself.
 */
#include "game/show/Level_59_SpecialAnim.h"

#include "engine/assets/Assets.h"
#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/LineRenderer.h"
#include "engine/tween/TweenSystem.h"
#include "game/model/LevelModel.h"

namespace figura {

using namespace engine;

void Level_59_SpecialAnim::Start() {
    GameObject* top = webStartPoint.Get();
    auto* assets = GetScene().GetSystem<Assets>();
    if (!top || webTemplate.empty() || !assets) return;
    // the whole thread goes with the level, not only its line
    const FlowModel* flow = FlowModel::Get();
    // The running level's object is preferred as parent, then this object's parent, then this
    // object itself, so the thread has a parent in each case.
    GameObject* parent = flow ? flow->RunningLevelObject() : nullptr;
    if (!parent) parent = Owner().Parent() ? Owner().Parent() : &Owner();
    GameObject* web = assets->Instantiate(GetScene(), webTemplate, parent);
    if (!web) return;
    const Vec2 start = top->transform.Position();
    web->transform.SetPosition(start);
    web->transform.SetRotation(0.0f);
    webObject = web->Ref();
    webTransform = web->Ref();
    webLineRenderer = web->GetComponentInChildren<LineRenderer>(true);
    if (LineRenderer* line = webLineRenderer.Get()) {
        // The ends below are world positions, so the line must not read them as local ones. Both
        // start at the top point, which gives a line of no length until LateUpdate sets the real
        // ends.
        line->useWorldSpace = true;
        line->positions = {start, start};
    } else Log::Error("{}: the thread \"{}\" has no LineRenderer", Owner().Path(), webTemplate);
}

void Level_59_SpecialAnim::LateUpdate() {
    LineRenderer* line = webLineRenderer.Get();
    const GameObject* spider = objectToMove.Get();
    const GameObject* top = webStartPoint.Get();
    if (!line || !spider || !top) return;
    line->positions = {top->transform.Position(), spider->transform.Position()};
}

void Level_59_SpecialAnim::MoveSpiderDown() {
    GameObject* spider = objectToMove.Get();
    if (!spider) {
        Log::Warn("Object to move is not assigned!");
        return;
    }
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    if (!tweens) return;
    // A repeated call ends the running drop first, so two sequences never pull on the same object.
    // The new goal is measured from where the object is now: local y 2.0 gives 2.0 - 3.65 = -1.65.
    if (dropSequence.IsActive()) dropSequence.Kill();
    TweenHandle seq = tweens->Sequence(Owner().Ref());
    seq.Append(
        tweens->MoveY(spider->Ref(), spider->transform.LocalPosition().y - DROP, DROP_TIME).SetEase(Ease::Linear));
    // Joined rather than appended, so both moves share the same second; with the delay the drop
    // ends 2 seconds after the call.
    if (GameObject* web = webTransform.Get())
        seq.Join(tweens->MoveY(web->Ref(), web->transform.Position().y - DROP, DROP_TIME).SetEase(Ease::Linear));
    dropSequence = seq.SetDelay(DROP_DELAY).SetEase(Ease::Linear);
}

void Level_59_SpecialAnim::RegisterBindings(ComponentBindings<Level_59_SpecialAnim>& b) {
    b.Field<&Level_59_SpecialAnim::objectToMove>("objectToMove")
        .Field<&Level_59_SpecialAnim::webTemplate>("webTemplate")
        .Field<&Level_59_SpecialAnim::webStartPoint>("webStartPoint")
        .State<&Level_59_SpecialAnim::webObject>("webObject")
        .State<&Level_59_SpecialAnim::webTransform>("webTransform")
        .Operation<&Level_59_SpecialAnim::MoveSpiderDown>("MoveSpiderDown");
}

} // namespace figura
