#pragma once

#include "engine/core/Component.h"

namespace figura {

/// A screen's place for the cross-promotion panel, as the level list sees it; the services implement it.
class CrossAdsPlace : public engine::Component {
public:
    virtual void ShowCrossAds() = 0;
    virtual void HideCrossAds() = 0;
};

} // namespace figura
