#pragma once

#include <functional>

namespace figura::sdk {

/// The social SDK's start-up and its application-activation report.
class ISocialSdk {
public:
    virtual ~ISocialSdk() = default;
    [[nodiscard]] virtual bool IsInitialized() const = 0;
    /// `done` runs once the SDK has tried to start; `onHideUnity(shown)` when the SDK covers the game.
    virtual void Initialize(std::function<void()> done, std::function<void(bool shown)> onHide) = 0;
    virtual void ActivateApp() = 0;
};

} // namespace figura::sdk
