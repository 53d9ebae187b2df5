#pragma once

#include "engine/core/SceneSystem.h"

namespace figura::engine {

/// How videos in this scene follow the clock: frame-exact (wait for each due frame; headless runs and
/// tests) or real time (never wait; a window).
class VideoSystem final : public SceneSystem {
public:
    explicit VideoSystem(bool frameExact) : frameExact(frameExact) {}
    [[nodiscard]] bool FrameExact() const { return frameExact; }

private:
    bool frameExact;
};

} // namespace figura::engine
