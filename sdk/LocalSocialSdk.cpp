/*
 * Completes startup from a queue run by Tick and counts activations.
 */
#include "sdk/LocalSocialSdk.h"

#include "engine/core/Log.h"

#include <utility>

namespace figura::sdk {

void LocalSocialSdk::Initialize(std::function<void()> done, std::function<void(bool shown)> onHide) {
    (void)onHide; // the stand-in never covers the game
    pending.push_back([this, done = std::move(done)] {
        // failStart is read at the Tick, and done runs either way, so a caller must check
        // IsInitialized to learn whether the start succeeded.
        initialized = !failStart;
        if (done) done();
    });
}

void LocalSocialSdk::ActivateApp() {
    ++activations;
    engine::Log::Info("local social sdk: application activated");
}

void LocalSocialSdk::Tick(float dt) {
    (void)dt;
    auto work = std::exchange(pending, {});
    for (auto& f : work) f();
}

} // namespace figura::sdk
