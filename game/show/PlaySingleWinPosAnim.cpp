/*
 * Waits a short time after a win, then swaps the skeleton's current animation for the one with the
 * same name plus "-win". InitSingleWinPosAnim picks the delay from the level and hands it to
 * PlayWinAnimationWithDelay, which starts the routine SwitchAfter. The flag isRoutineRunning lets
 * one switch wait at a time.
 */
#include "game/show/PlaySingleWinPosAnim.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/TrackEntry.h"
#include "game/model/LevelModel.h"
#include "game/show/SoundManager.h"

#include <algorithm>
#include <array>
#include <string>

namespace figura {

using namespace engine;

namespace {
/// Levels whose characters switch almost at once (their endings start early).
constexpr std::array<int, 11> QUICK_LEVELS = {1, 11, 16, 18, 21, 31, 41, 51, 54, 61, 64};
constexpr std::string_view QUICK_OBJECT = "Level_56_Ads(Clone)";

Routine SwitchAfter(ComponentRef<PlaySingleWinPosAnim> self, float delay) {
    co_await WaitForSeconds(delay);
    PlaySingleWinPosAnim* me = self.Get();
    // The component may be destroyed during the wait, so it is looked up again only afterwards.
    if (!me) co_return;
    SkeletonAnimation* skel = me->skeletonAnimation.Get();
    // The name is read after the delay, so the pose playing at that moment counts: "sit" leads to
    // "sit-win". A later run would look for "sit-win-win" and change nothing if the skeleton lacks
    // it.
    const std::string name = skel ? std::string(skel->CurrentAnimationName()) : std::string();
    if (name.empty()) {
        Log::Info("Current animation name is null or empty.");
    } else if (const std::string winName = name + "-win"; skel->HasAnimation(winName)) {
        if (TrackEntry* e = skel->SetAnimation(0, winName, true)) e->mixDuration = 0.0f;
        if (SoundManager* sm = SoundManager::instance) sm->PlayListWinLaughSounds();
    } else {
        Log::Info("Animation not found: {}", winName);
    }
    // Reached whether or not a win animation was found, so a failed switch does not block the next
    // request.
    me->isRoutineRunning = false;
}
} // namespace

float PlaySingleWinPosAnim::WinSwitchDelay(int levelId, std::string_view levelObjectName) {
    // Either the number or the exact object name is enough: level 16 waits 0.05 s, while level 20
    // waits 1.25 s unless its object has the quick name.
    const bool quick = std::find(QUICK_LEVELS.begin(), QUICK_LEVELS.end(), levelId) != QUICK_LEVELS.end() ||
                       levelObjectName == QUICK_OBJECT;
    return quick ? QUICK_DELAY : DEFAULT_DELAY;
}

void PlaySingleWinPosAnim::Start() {
    skeletonAnimation = GetComponent<SkeletonAnimation>();
    if (!skeletonAnimation) Log::Error("\"{}\" has no skeleton component; no win switch", Owner().Name());
}

void PlaySingleWinPosAnim::InitSingleWinPosAnim() {
    const FlowModel* flow = FlowModel::Get();
    const GameObject* levelObject = flow ? flow->RunningLevelObject() : nullptr;
    PlayWinAnimationWithDelay(WinSwitchDelay(LevelModel::Number(), levelObject ? levelObject->Name() : ""));
}

void PlaySingleWinPosAnim::PlayWinAnimationWithDelay(float delay) {
    if (isRoutineRunning) return;
    const LevelModel* level = LevelModel::Running();
    // level 3's own ending plays instead
    if (LevelModel::Number() == 3 && level && level->Type() == LevelType::LevelSpecialEnd) return;
    isRoutineRunning = true;
    // The flag is set before the routine starts and taken back if it could not start; otherwise
    // later calls would return early for good.
    if (!StartRoutine(SwitchAfter(ComponentRef<PlaySingleWinPosAnim>(this), delay))) isRoutineRunning = false;
}

void PlaySingleWinPosAnim::RegisterBindings(ComponentBindings<PlaySingleWinPosAnim>& b) {
    b.Operation<&PlaySingleWinPosAnim::InitSingleWinPosAnim>("InitSingleWinPosAnim")
        .Operation<&PlaySingleWinPosAnim::PlayWinAnimationWithDelay>("PlayWinAnimationWithDelay");
}

} // namespace figura
