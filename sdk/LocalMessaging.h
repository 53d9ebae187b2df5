#pragma once

#include "sdk/IMessaging.h"

#include <functional>
#include <string>
#include <vector>

namespace figura::sdk {

/// Push messaging stand-in: subscriptions succeed at the next Tick and a local registration token is
/// delivered once handlers are set. Logs what it receives, never the token's value.
class LocalMessaging final : public IMessaging {
public:
    void SetHandlers(MessageHandler onMessage, TokenHandler onToken) override;
    void Subscribe(const std::string& topic, std::function<void(TaskResult)> done) override;
    void RequestPermission(std::function<void(TaskResult)> done) override;
    void SetTokenRegistrationOnInitEnabled(bool enabled) override { tokenRegistrationOnInit = enabled; }

    void Tick(float dt);
    /// Delivers a message at the next Tick (driver and tests).
    void Deliver(std::string sender, PushMessage message);
    [[nodiscard]] const std::vector<std::string>& Topics() const { return topics; }

private:
    MessageHandler onMessage;
    TokenHandler onToken;
    bool tokenRegistrationOnInit = true;
    bool tokenSent = false;
    std::vector<std::string> topics;
    std::vector<std::function<void()>> pending;
};

} // namespace figura::sdk
