#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace figura::engine {

/// Whether the player has the game in front of them: a window that loses focus or is minimised goes to the
/// background, as a phone application does when another one opens.
enum class AppState { Foreground, Background };

/// Tells listeners when the application moves between foreground and background. Main thread only.
/// Raising the state it already has is ignored, so window events may repeat freely.
class AppStateNotifier {
public:
    using Listener = std::function<void(AppState)>;

    /// Returns an id for Unsubscribe; listeners run in subscription order.
    std::size_t Subscribe(Listener listener) {
        listeners.emplace_back(++lastId, std::move(listener));
        return lastId;
    }
    void Unsubscribe(std::size_t id) {
        std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
    }

    void Raise(AppState next) {
        if (next == state) return;
        state = next;
        const auto copy = listeners; // a listener may unsubscribe
        for (const auto& [id, listener] : copy) listener(next);
    }

    [[nodiscard]] AppState Current() const { return state; }

private:
    AppState state = AppState::Foreground;
    std::size_t lastId = 0;
    std::vector<std::pair<std::size_t, Listener>> listeners;
};

} // namespace figura::engine
