#include "game/flow/FlowComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/flow/CameraSizeSetter.h"
#include "game/flow/Characters.h"
#include "game/flow/GameController.h"
#include "game/flow/GamePlay.h"
#include "game/flow/Level.h"
#include "game/flow/Screens.h"
#include "game/flow/LosePopup.h"
#include "game/flow/Tutorial.h"
#include "game/flow/UIController.h"
#include "game/flow/WinPopup.h"
#include "game/puzzle/GrabAndMove.h"
#include "game/puzzle/TargetShape.h"
#include "game/select/ListLevel.h"
#include "game/services/CrossAdsEvent.h"
#include "game/show/HintManager.h"
#include "game/show/LevelSound.h"

namespace figura {

void RegisterFlowComponents(engine::ComponentRegistry& registry) {
    Screens::InstallFlowModel();
    registry.Register<GameController>("GameController");
    registry.Register<CameraSizeSetter>("CameraSizeSetter");
    registry.Register<ScaleScreen>("ScaleScreen");
    registry.Register<Level>("Level");
    registry.Register<LevelLaunchControl>("LevelLaunchControl");
    registry.Register<UIController>("UIController");
    registry.Register<GamePlay>("GamePlay");
    registry.Register<WinPopup>("WinPopup");
    registry.Register<LosePopup>("LosePopup");
    registry.Register<Tutorial>("Tutorial");
    registry.Register<Characters>("Characters");
    registry.Register<OtherAction>("OtherAction");
}

} // namespace figura
