/*
 * Builds the small scene the driver tests play on and wraps the calls they share. A tap on the
 * button runs TestCounter::Bump, whose effects show in the prefs, the analytics events and the
 * picture, so each of these can be checked through a command.
 */
#include "tests/app/driver/DriverTestScene.h"

#include "app/Driver.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "sdk/ServiceHub.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

namespace figura::test {

using namespace engine;

// Counts first, so the first click logs Bump_1. The red channel repeats every ten clicks: 3 gives
// 0.3, 10 gives 0 again. Prefs, hub and image are each skipped if absent.
void TestCounter::Bump() {
    ++clicks;
    if (auto* prefs = PrefsStore::Active()) prefs->SetInt("clicks", clicks);
    if (auto* hub = Owner().GetScene().GetSystem<sdk::ServiceHub>())
        hub->Analytics().LogEvent("Bump_" + std::to_string(clicks));
    // the picture shows the count, so screenshots of different sessions differ
    if (GameObject* b = Owner().GetScene().FindPath("Canvas/Button"))
        if (auto* img = b->GetComponent<Image>())
            img->SetColor({0.1f * static_cast<float>(clicks % 10), 0.5f, 0.2f, 1.0f});
}

void TestCounter::RegisterBindings(ComponentBindings<TestCounter>& b) {
    b.Field<&TestCounter::label>("label").State<&TestCounter::clicks>("clicks").Operation<&TestCounter::Bump>("Bump");
}

// The type is registered before its Bump operation is looked up for onClick, and the objects are
// awakened only once everything is wired.
void BuildButtonScene(GameApp& app) {
    ComponentRegistry& reg = app.Registry();
    if (!reg.Find("TestCounter")) reg.Register<TestCounter>("TestCounter");
    Scene& s = app.GetScene();
    GameObject& counter = s.CreateObject("Counter");
    counter.AddComponent<TestCounter>();
    GameObject& canvas = s.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>();
    GameObject& button = s.CreateObject("Button", &canvas);
    auto& rect = button.AddComponent<RectTransform>();
    rect.sizeDelta = {300.0f, 200.0f}; // canvas units; half that in pixels on 540x960
    button.AddComponent<Image>().SetColor({0.0f, 0.5f, 0.2f, 1.0f});
    const ComponentTypeInfo* type = reg.Find("TestCounter");
    button.AddComponent<Button>().onClick.Add(counter, *type, *type->Operation("Bump"));
    s.Awaken(counter);
    s.Awaken(canvas);
}

// Expects rather than asserts the answer's shape, so the caller gets the answer even when the
// check fails.
nlohmann::json Answer(Driver& driver, const std::string& line) {
    nlohmann::json a = driver.ExecuteLine(line);
    EXPECT_TRUE(a.is_object() && a.contains("ok") && a["ok"].is_boolean()) << line << " -> " << a.dump();
    return a;
}

std::filesystem::path EmptyData() { return FreshFolder("empty-data"); }

GameFixture::Options OnData(std::filesystem::path data) {
    GameFixture::Options o;
    o.dataDir = data.empty() ? EmptyData() : std::move(data);
    return o;
}

} // namespace figura::test
