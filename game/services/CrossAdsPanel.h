#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Ease.h"

#include <functional>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
class Text;
} // namespace engine

/// The promoted game's panel (template "CrossAds/CrossAds"): a framed video with the game's name under it.
/// A tap on the frame runs OnClickCross.
class CrossAdsPanel final : public engine::Component {
public:
    engine::ObjectRef parent;
    engine::ComponentRef<engine::Text> textGameName;
    engine::ObjectRef viewFrame;
    engine::ObjectRef objCrossAds;
    /// Ease of the frame growing in.
    engine::Ease curveIn = engine::Ease::OutBack;
    /// Set by the cross-promotion service at each show; may be empty.
    std::function<void()> OnClickCross;

    void ClickCrossAds();

    static void RegisterBindings(engine::ComponentBindings<CrossAdsPanel>& b);
};

} // namespace figura
