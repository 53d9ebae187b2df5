/*
 * Marks an advertisement variant as visited the first time it runs, and leaves a number already on
 * record untouched.
 */
#include "game/show/LevelAds.h"

#include "engine/core/Log.h"
#include "game/model/LevelModel.h"
#include "game/model/LevelRecord.h"
#include "game/model/PrefsX.h"

namespace figura {

using namespace engine;

void LevelAds::RegisterLevelVisit() {
    const LevelModel* level = LevelModel::Running();
    // Without a store the record could be neither read nor kept.
    if (!level || level->Type() != LevelType::AdsLevel || !PrefsX::HasStore()) return;
    const int n = LevelModel::Number();
    if (LevelRecord::Visited(n)) {
        Log::Info("Level {} has been visited before.", n);
        return;
    }
    LevelRecord::SetVisited(n);
    PrefsX::Flush();
}

} // namespace figura
