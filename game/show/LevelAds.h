#pragma once

#include "engine/core/Component.h"

namespace figura {

/// On an advertisement variant: records the first visit of each one.
class LevelAds final : public engine::Component {
public:
    void Start() override { RegisterLevelVisit(); }
    void RegisterLevelVisit();
};

} // namespace figura
