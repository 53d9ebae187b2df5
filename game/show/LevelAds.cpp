#include "game/show/LevelAds.h"

#include "engine/core/Log.h"
#include "game/model/LevelModel.h"
#include "game/model/PrefKeys.h"
#include "game/model/PrefsX.h"

namespace figura {

using namespace engine;

std::string LevelAds::VisitedKey(int levelId) { return PrefKeys::LevelVisited(levelId); }

void LevelAds::RegisterLevelVisit() {
    const LevelModel* level = LevelModel::Running();
    if (!level || level->Type() != LevelType::AdsLevel || !PrefsX::HasStore()) return;
    const int n = LevelModel::Number();
    const std::string key = VisitedKey(n);
    if (PrefsX::HasKey(key)) {
        Log::Info("Level {} has been visited before.", n);
        return;
    }
    PrefsX::SetInt(key, 1);
    PrefsX::Flush();
}

} // namespace figura
