#pragma once

#include "sdk/ISocialSdk.h"

#include <functional>
#include <vector>

namespace figura::sdk {

/// Social SDK stand-in: starts at the next Tick (or never, when `failStart`).
class LocalSocialSdk final : public ISocialSdk {
public:
    [[nodiscard]] bool IsInitialized() const override { return initialized; }
    void Initialize(std::function<void()> done, std::function<void(bool shown)> onHide) override;
    void ActivateApp() override;

    void Tick(float dt);
    void SetFailStart(bool value) { failStart = value; }
    [[nodiscard]] int ActivationCount() const { return activations; }

private:
    bool initialized = false;
    bool failStart = false;
    int activations = 0;
    std::vector<std::function<void()>> pending;
};

} // namespace figura::sdk
