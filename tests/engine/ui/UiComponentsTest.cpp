/*
 * Builds a small screen from a JSON description and presses its button with injected pointer
 * events, to show that registration, field loading, layout, ray hits and event binding work as one
 * chain. The registry has to know the component types before the build, because the description
 * refers to them by name. A tick then lays the screen out before positions are read or clicks
 * sent.
 */
#include "engine/ui/UiComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RecyclingScroller.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace figura::engine {
namespace {

// Counts its calls, so the test can tell one click from none or from a double delivery.
struct Menu : Component {
    int plays = 0;
    void OnPlayButtonClick() { ++plays; }
    static void RegisterBindings(ComponentBindings<Menu>& b) {
        // This string is what the description's "operation" entry is matched against; changing one
        // without the other breaks the binding.
        b.Operation<&Menu::OnPlayButtonClick>("OnPlayButtonClick");
    }
};

TEST(UiComponents, ScreenBuiltFromADescriptionClicksThroughItsEventList) {
    ComponentRegistry registry;
    RegisterUiComponents(registry);
    registry.Register<Menu>("Menu");
    for (const char* name : {"Canvas", "RectTransform", "CanvasGroup", "Image", "Text", "Button", "Toggle",
                             "RecyclingScroller", "CellView"})
        EXPECT_NE(registry.Find(name), nullptr) << name;
    EXPECT_NE(registry.Find("Button")->Field("interactable"), nullptr) << "inherited from Selectable";
    EXPECT_NE(registry.Find("Image")->Field("color"), nullptr) << "inherited from Graphic";

    // The click target "." has to lead to the root, since Menu sits there and not on the Play
    // object that holds the button.
    const auto description = nlohmann::json::parse(R"({
      "version": 1,
      "root": {
        "name": "UI",
        "components": [
          {"type": "Canvas", "fields": {"referenceResolution": [1080, 1920], "matchWidthOrHeight": 1, "sortOrder": 2}},
          {"type": "RectTransform"},
          {"type": "Menu"}
        ],
        "children": [
          {"name": "Fade", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            {"type": "Image", "fields": {"color": [0, 0, 0, 0], "raycastTarget": false}}
          ]},
          {"name": "Play", "components": [
            {"type": "RectTransform", "fields": {"sizeDelta": [400, 160], "anchoredPosition": [0, -200]}},
            {"type": "Image", "fields": {"type": 1}},
            {"type": "Button", "fields": {"onClick": [
              {"target": ".", "component": "Menu", "operation": "OnPlayButtonClick"}
            ]}}
          ], "children": [
            {"name": "Label", "components": [
              {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
              {"type": "Text", "fields": {"text": "Play", "fontSize": 60, "alignment": 4, "outline": true}}
            ]}
          ]}
        ]
      }
    })");
    Scene scene;
    Input& input = scene.AddSystem<Input>();
    auto& events = scene.AddSystem<EventSystem>();
    // Capturing starts before the build, so a complaint about an unknown type, field or binding
    // would be seen by the check below.
    LogCapture log;
    GameObject* ui = Prefab::Build(scene, registry, nullptr, description, "UI/Menu", nullptr, false);
    ASSERT_NE(ui, nullptr);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    scene.Tick(1.0f / 60.0f);

    // match height 1 at 540x960: 0.5 px per unit; Play is 200x80 px centred 100 px below the middle
    const Rect r = ui->FindChild("Play")->GetComponent<RectTransform>()->ScreenRect();
    // Left edge: 270 - 100 = 170. Top edge: 480 + 100 - 40 = 540, as screen y grows downwards
    // while the anchored position of -200 points down.
    EXPECT_NEAR(r.x, 170.0f, 0.01f);
    EXPECT_NEAR(r.y, 540.0f, 0.01f);
    // the label takes the hit and it bubbles up to the button; the fade image lets it through
    EXPECT_EQ(events.Raycast({270.0f, 580.0f}).object->Name(), "Label");
    // Press and release get a tick each, at the centre of the button.
    input.InjectPointer(PointerAction::Down, 270.0f, 580.0f);
    scene.Tick(1.0f / 60.0f);
    input.InjectPointer(PointerAction::Up, 270.0f, 580.0f);
    scene.Tick(1.0f / 60.0f);
    EXPECT_EQ(ui->GetComponent<Menu>()->plays, 1);
}

} // namespace
} // namespace figura::engine
