/*
 * Queues token, subscription, permission and message callbacks and runs them in order on the next
 * Tick, so no handler runs inside the call that caused it.
 */
#include "sdk/LocalMessaging.h"

#include "engine/core/Log.h"

#include <utility>

namespace figura::sdk {

namespace Log = engine::Log;

void LocalMessaging::SetHandlers(MessageHandler m, TokenHandler t) {
    onMessage = std::move(m);
    onToken = std::move(t);
    if (onToken && !tokenSent) {
        pending.push_back([this] {
            // Setting handlers twice before a Tick queues this twice; the second run stops here,
            // so the token goes out once, to the handler set last.
            if (!onToken || tokenSent) return;
            tokenSent = true;
            onToken("local", "local-push-token-0000000000000001");
        });
    }
}

void LocalMessaging::Subscribe(const std::string& topic, std::function<void(TaskResult)> done) {
    topics.push_back(topic);
    Log::Info("local messaging: subscribed to a topic ({} characters)", topic.size());
    pending.push_back([done = std::move(done)] {
        if (done) done(TaskResult{});
    });
}

void LocalMessaging::RequestPermission(std::function<void(TaskResult)> done) {
    pending.push_back([done = std::move(done)] {
        if (done) done(TaskResult{});
    });
}

void LocalMessaging::Deliver(std::string sender, PushMessage message) {
    Log::Info("local messaging: a message arrives ({} data entries)", message.data.size());
    // onMessage is looked up at delivery, so a handler set after this call but before the Tick
    // still gets the message.
    pending.push_back([this, sender = std::move(sender), message = std::move(message)] {
        if (onMessage) onMessage(sender, message);
    });
}

void LocalMessaging::Tick(float dt) {
    (void)dt;
    // Work queued by a callback goes into the emptied vector and waits for the next Tick.
    auto work = std::exchange(pending, {});
    for (auto& f : work) f();
}

} // namespace figura::sdk
