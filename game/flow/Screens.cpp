#include "game/flow/Screens.h"

#include "game/flow/GameController.h"
#include "game/model/SectionSettings.h"
#include "game/services/Bridge.h"

namespace figura::Screens {

void BackToFrontierInMemory(GameController& gc) {
    const int frontier = SectionSettings::BiggestPlayLevel();
    SectionSettings::SetCurrentLevel(frontier);
    gc.currentLevelID = frontier;
}

void AdvertisementMoment(AdMoment moment, int currentLevel) {
    if (AdMoments::KindOf(moment) != AdKind::Interstitial || !AdMoments::InterstitialWanted(moment, currentLevel))
        return;
    WithBridge([](Bridge& b) { b.ShowInterstitialAd(false); });
}

} // namespace figura::Screens
