/*
 * Shows marks where character sensors touched this collider when a drop was wrong. The trigger
 * callbacks keep areaSubChecks, a short list of touching sensors that lie apart from each other.
 * Update waits until dragging has ended and the silhouette's frame shows the wrong-drop sprite,
 * then starts SpawnMarks. That routine places pooled objects, waits, hides them and clears the
 * list. hasSpawned keeps a second run from starting meanwhile.
 */
#include "game/puzzle/ShapeCollPointManager.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/model/LevelModel.h"
#include "game/puzzle/AreaSubCheck.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/puzzle/TargetShape.h"

#include <algorithm>

namespace figura {

using namespace engine;

void ShapeCollPointManager::Awake() {
    gameController = LevelModel::Controller();
    // The search starts at the parent, and without a parent targetShape stays empty, in which case
    // Update never spawns marks.
    if (GameObject* parent = Owner().Parent()) targetShape = parent->GetComponentInParent<TargetShape>();
}

bool ShapeCollPointManager::IsOnSilhouette(const Collider2D& other) const {
    const TargetShape* shape = targetShape.Get();
    return shape && &other.Owner() == &shape->Owner();
}

void ShapeCollPointManager::OnTriggerStay2D(Collider2D& other) {
    if (other.Owner().Layer() == IGNORED_LAYER || IsOnSilhouette(other)) return;
    AreaSubCheck* sensor = other.Owner().GetComponent<AreaSubCheck>();
    if (!sensor) return;
    const ComponentRef<AreaSubCheck> ref(sensor);
    // This callback repeats while the contact lasts, so a sensor already in the list must not be
    // added again.
    if (std::find(areaSubChecks.begin(), areaSubChecks.end(), ref) != areaSubChecks.end()) return;
    const Vec2 at = sensor->GetTransform().Position();
    // A sensor within MIN_SPACING of a kept one is left out, so marks do not pile up on one spot.
    for (const auto& kept : areaSubChecks)
        if (const AreaSubCheck* k = kept.Get(); k && Distance(k->GetTransform().Position(), at) <= MIN_SPACING) return;
    // The oldest entry makes room: with maxSpawnPoints 3, {a, b, c} plus d becomes {b, c, d}. The
    // empty check protects the erase when the maximum is 0 or less; one entry is then still kept.
    if (static_cast<int32_t>(areaSubChecks.size()) >= maxSpawnPoints && !areaSubChecks.empty())
        areaSubChecks.erase(areaSubChecks.begin());
    areaSubChecks.push_back(ref);
}

void ShapeCollPointManager::OnTriggerExit2D(Collider2D& other) {
    if (IsOnSilhouette(other)) return;
    AreaSubCheck* sensor = other.Owner().GetComponent<AreaSubCheck>();
    if (!sensor) return;
    const ComponentRef<AreaSubCheck> ref(sensor);
    std::erase(areaSubChecks, ref);
}

void ShapeCollPointManager::Update() {
    if (areaSubChecks.empty() || hasSpawned) return;
    const TargetShape* shape = targetShape.Get();
    if (!shape) return;
    if (const GrabAndMove* grab = shape->grabAndMoveScript.Get(); grab && grab->isDragging) return;
    const SpriteRenderer* frame = shape->shapeFrameImgHolder.Get();
    // The feedback sprite must be set, otherwise a frame without a sprite would count as a match.
    if (!frame || !shape->wrongPosWasDropedVisualFeedback || frame->sprite != shape->wrongPosWasDropedVisualFeedback)
        return;
    // Set before the routine starts, so the next frames do not start another one.
    hasSpawned = true;
    StartRoutine(SpawnMarks());
}

Routine ShapeCollPointManager::SpawnMarks() {
    Random& rng = GetScene().random;
    // Looping over a copy keeps the iteration valid if areaSubChecks changes meanwhile.
    const std::vector<ComponentRef<AreaSubCheck>> sensors = areaSubChecks;
    for (const auto& ref : sensors) {
        const AreaSubCheck* sensor = ref.Get();
        if (!sensor) continue;
        GameObject* mark = nullptr;
        // Takes the first inactive pool object. It is activated below, so the next sensor gets
        // another; with two free objects and three sensors, the third gets no mark.
        for (const ObjectRef& p : objectPool)
            if (GameObject* o = p.Get(); o && !o->ActiveSelf()) {
                mark = o;
                break;
            }
        if (!mark) continue;
        const Collider2D* col = sensor->GetComponent<Collider2D>();
        // The mark goes to the centre of the collider's bounds, or to the sensor's own position if
        // it has no collider, shifted by up to 0.1 on each axis.
        const Rect b = col ? col->Bounds() : Rect{};
        const Vec2 centre = col ? Vec2{b.x + b.w * 0.5f, b.y + b.h * 0.5f} : sensor->GetTransform().Position();
        mark->transform.SetPosition({centre.x + rng.Range(-0.1f, 0.1f), centre.y + rng.Range(-0.1f, 0.1f)});
        float angle = rng.Range(0.0f, 360.0f);
        // Keeps the angle below 360 should the range return its upper end.
        if (angle >= 360.0f) angle = 0.0f;
        mark->transform.SetRotation(angle);
        mark->transform.SetLocalScale({rng.Range(0.95f, 1.1f), rng.Range(0.95f, 1.1f)});
        mark->SetActive(true);
    }
    co_await WaitForSeconds(MARK_TIME);
    // Hides the whole pool, not just the marks placed by this run.
    for (const ObjectRef& p : objectPool)
        if (GameObject* o = p.Get()) o->SetActive(false);
    hasSpawned = false;
    // Cleared together with hasSpawned, so another run needs new contacts first.
    areaSubChecks.clear();
}

void ShapeCollPointManager::RegisterBindings(ComponentBindings<ShapeCollPointManager>& b) {
    b.Field<&ShapeCollPointManager::maxSpawnPoints>("maxSpawnPoints")
        .Field<&ShapeCollPointManager::objectPool>("objectPool")
        .State<&ShapeCollPointManager::hasSpawned>("hasSpawned")
        .State<&ShapeCollPointManager::areaSubChecks>("areaSubChecks");
}

} // namespace figura
