#pragma once

#include "sdk/ServiceTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace figura::sdk {

/// A push message as it arrives.
struct PushMessage {
    struct Notification {
        std::string title;
        std::string body;
        std::optional<std::string> androidChannelId;
    };
    std::optional<Notification> notification;
    std::string from;
    std::string link;
    std::vector<std::pair<std::string, std::string>> data;
};

/// Push messaging: topic subscription and the message and registration-token notifications.
class IMessaging {
public:
    using MessageHandler = std::function<void(const std::string& sender, const PushMessage&)>;
    using TokenHandler = std::function<void(const std::string& sender, const std::string& token)>;

    virtual ~IMessaging() = default;
    /// Empty handlers unsubscribe. Not assumed to be called on the main thread.
    virtual void SetHandlers(MessageHandler onMessage, TokenHandler onToken) = 0;
    virtual void Subscribe(const std::string& topic, std::function<void(TaskResult)> done) = 0;
    virtual void RequestPermission(std::function<void(TaskResult)> done) = 0;
    virtual void SetTokenRegistrationOnInitEnabled(bool enabled) = 0;
};

} // namespace figura::sdk
