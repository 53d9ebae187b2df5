#include "game/show/LevelAds.h"

#include "engine/core/Log.h"
#include "game/flow/GameController.h"
#include "game/flow/Level.h"
#include "game/model/PrefsX.h"

#include <fmt/format.h>

namespace figura {

using namespace engine;

std::string LevelAds::VisitedKey(int levelId) { return fmt::format("LevelVisited_{}", levelId); }

void LevelAds::RegisterLevelVisit() {
    const GameController* gc = GameController::instance;
    const Level* level = gc ? gc->CurrentLevel() : nullptr;
    if (!level || level->levelType != LevelType::AdsLevel || !PrefsX::HasStore()) return;
    const int n = gc->currentLevelID;
    const std::string key = VisitedKey(n);
    if (PrefsX::HasKey(key)) {
        Log::Info("Level {} has been visited before.", n);
        return;
    }
    PrefsX::SetInt(key, 1);
    PrefsX::Flush();
}

} // namespace figura
