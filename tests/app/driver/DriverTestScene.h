#pragma once

#include "app/GameApp.h"
#include "engine/core/Component.h"
#include "tests/support/GameFixture.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace figura {
class Driver;
}

namespace figura::test {

/// A component a test button calls: counts clicks, stores them and sends one analytics event per click.
class TestCounter : public engine::Component {
public:
    int clicks = 0;
    std::string label = "counter";
    void Bump();
    static void RegisterBindings(engine::ComponentBindings<TestCounter>& b);
};

/// Registers TestCounter and builds a canvas with a button ("Canvas/Button", 150x100 px at the screen
/// centre of a 540x960 game) whose click list calls TestCounter.Bump on "Counter".
void BuildButtonScene(GameApp& app);

/// One driver answer, parsed (fails the test when it is not an object with "ok").
nlohmann::json Answer(Driver& driver, const std::string& line);

/// An empty content folder: the game boots into an empty scene.
std::filesystem::path EmptyData();
/// Fixture options for a game on `data` (a new empty content folder when empty).
GameFixture::Options OnData(std::filesystem::path data = {});

} // namespace figura::test
