#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <string_view>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
}

class RatePopup;

/// Asks for a rating after certain won levels: at most once at each of them, only when the level just won is
/// a higher one of them than the last offer, and never again after a good rating. Also hosts the popup's
/// delayed calls, so they outlive the popup being hidden.
class RateController final : public engine::Component {
public:
    static inline RateController* instance = nullptr; ///< non-owning
    engine::ComponentRef<RatePopup> ratePopup;

    static constexpr std::string_view HasRateKey = "HasRateKey";
    static constexpr std::string_view RateLevelKey = "RateLevelKey";
    static constexpr std::string_view IsGoodRateGivenKey = "IsGoodRateGiven";
    static constexpr std::string_view NoGoodRateCountKey = "NoGoodRateCount";
    static constexpr int32_t RATE_LEVELS[] = {6, 16, 26, 36, 46, 51};
    static constexpr float SHOW_DELAY = 0.5f;

    /// Set when the player presses rate; nothing reads it.
    [[nodiscard]] static bool HasRate();
    static void SetHasRate(bool value);
    /// The level at which the popup was last offered; 0 when never.
    [[nodiscard]] static int32_t RateLevel();
    static void SetRateLevel(int32_t level);

    void Awake() override;
    void OnDestroy() override;
    void CheckRateStatus();
    void ShowRatePopup();

    static void RegisterBindings(engine::ComponentBindings<RateController>& b);
};

} // namespace figura
