#pragma once

#include "engine/core/Component.h"

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

/// Asks for a rating after certain won levels.
class RateController final : public engine::Component {
public:
    static inline RateController* instance = nullptr; ///< non-owning

    void Awake() override;
    void OnDestroy() override;
    void CheckRateStatus();

    static void RegisterBindings(engine::ComponentBindings<RateController>& b);
};

} // namespace figura
