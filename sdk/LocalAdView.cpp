/*
 * Builds the overlay and banner strip once in Awake, then copies the stage's state into them on
 * each Update. The stage is looked up through the scene's ServiceHub whenever it is needed, and
 * nothing about the ad is stored here except the text on display. Input goes the other way: the
 * close button calls the stage, and the overlay disappears when a later Update finds no ad
 * showing. The query methods read the built objects, so they report what the last Update left
 * there.
 */
#include "sdk/LocalAdView.h"

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "sdk/ServiceHub.h"

#include <fmt/format.h>

#include <cmath>

namespace figura::sdk {

using namespace figura::engine;

namespace {

GameObject& Element(Scene& scene, const char* name, GameObject& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos,
                    Vec2 size) {
    GameObject& o = scene.CreateObject(name, &parent);
    auto& r = o.AddComponent<RectTransform>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return o;
}

Text& Label(Scene& scene, const char* name, GameObject& parent, Vec2 pos, Vec2 size, float fontSize) {
    GameObject& o = Element(scene, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    auto& t = o.AddComponent<Text>();
    t.fontSize = fontSize;
    t.color = {1.0f, 1.0f, 1.0f, 1.0f};
    // Labels ignore raycasts so that the text on the close button does not take the tap meant for
    // the button under it.
    t.raycastTarget = false;
    return t;
}

const char* FormatTitle(AdFormat f) {
    switch (f) {
    case AdFormat::Rewarded: return "Rewarded advertisement";
    case AdFormat::AppOpen: return "Advertisement";
    default: return "Advertisement";
    }
}

} // namespace

LocalAdStage* LocalAdView::Stage() const {
    // Gives null in a scene without a ServiceHub, so callers have to check the result.
    auto* hub = GetScene().GetSystem<ServiceHub>();
    return hub ? &hub->AdStage() : nullptr;
}

void LocalAdView::Awake() {
    Scene& scene = GetScene();
    GameObject& root = Owner();
    // Ensure creates a bare object, while a view placed on an existing interface object may
    // already have this component.
    if (!root.GetComponent<RectTransform>()) root.AddComponent<RectTransform>();
    auto& canvas = root.AddComponent<Canvas>();
    // Copied once, so changing sortOrder after Awake does not move the canvas.
    canvas.sortOrder = sortOrder;

    GameObject& shade = Element(scene, "Overlay", root, {0.0f, 0.0f}, {1.0f, 1.0f}, {}, {});
    auto& dim = shade.AddComponent<Image>();
    dim.color = {0.05f, 0.05f, 0.1f, 0.92f};
    title = &Label(scene, "Title", shade, {0.0f, 200.0f}, {900.0f, 120.0f}, 64.0f);
    countdown = &Label(scene, "Countdown", shade, {0.0f, 0.0f}, {900.0f, 120.0f}, 56.0f);

    GameObject& close = Element(scene, "Close", shade, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -250.0f}, {360.0f, 130.0f});
    auto& closeImage = close.AddComponent<Image>();
    closeImage.color = {0.85f, 0.85f, 0.9f, 1.0f};
    auto& button = close.AddComponent<Button>();
    // Captures a reference that is resolved at click time instead of a raw this, so a click after
    // the view is gone does nothing.
    button.listeners.Add([ref = ComponentRef<LocalAdView>(this)] {
        if (LocalAdView* view = ref.Get())
            if (LocalAdStage* stage = view->Stage()) stage->CloseCurrent();
    });
    closeButton = &button;
    Text& closeLabel = Label(scene, "Label", close, {}, {360.0f, 130.0f}, 48.0f);
    closeLabel.text = "Close";
    closeLabel.color = {0.1f, 0.1f, 0.15f, 1.0f};

    GameObject& strip = Element(scene, "Banner", root, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 80.0f}, {0.0f, 160.0f});
    auto& stripImage = strip.AddComponent<Image>();
    stripImage.color = {1.0f, 1.0f, 1.0f, 1.0f};
    // Unlike the overlay, the strip lets taps through to what lies beneath it.
    stripImage.raycastTarget = false;
    Text& stripText = Label(scene, "Label", strip, {}, {1000.0f, 140.0f}, 40.0f);
    stripText.color = {0.2f, 0.2f, 0.25f, 1.0f};
    bannerText = &stripText;

    overlay = &shade;
    banner = &strip;
    // Both parts start hidden, since Update is what decides whether there is something to show.
    shade.SetActive(false);
    strip.SetActive(false);
}

void LocalAdView::Update() {
    LocalAdStage* stage = Stage();
    GameObject* shade = overlay.Get();
    GameObject* strip = banner.Get();
    // The built objects are held by reference and may have been destroyed, so each is checked
    // before use.
    if (!stage || !shade || !strip) return;

    const auto state = stage->Overlay();
    shade->SetActive(state.has_value());
    if (state) {
        if (Text* t = title.Get()) t->text = FormatTitle(state->format);
        // Rounds up so that 0 appears only when the countdown is over: 4.2 shows 5 and 0.3 shows
        // 1. The clamp keeps a slightly negative remainder from showing below zero.
        const int seconds = static_cast<int>(std::ceil(std::max(0.0f, state->remaining)));
        if (Text* c = countdown.Get())
            c->text = state->format == AdFormat::Rewarded ? fmt::format("Reward in {} s", seconds)
                                                          : fmt::format("Ends in {} s", seconds);
    }
    const auto banners = stage->VisibleBanners();
    // a full-screen ad covers the banner anyway
    strip->SetActive(!banners.empty() && !state);
    // Several banners can be visible at once, but the strip names only the first one in the
    // stage's list.
    if (!banners.empty())
        if (Text* t = bannerText.Get()) t->text = fmt::format("Banner advertisement ({})", banners.front().network);
}

std::string LocalAdView::CountdownText() const {
    const GameObject* shade = overlay.Get();
    const Text* c = countdown.Get();
    // The label keeps its last text after the overlay is hidden, so the active state decides
    // whether that text counts.
    return shade && shade->ActiveSelf() && c ? c->text : std::string();
}

bool LocalAdView::OverlayShown() const {
    const GameObject* shade = overlay.Get();
    return shade && shade->ActiveSelf();
}

bool LocalAdView::BannerShown() const {
    const GameObject* strip = banner.Get();
    return strip && strip->ActiveSelf();
}

void LocalAdView::PressClose() {
    // Goes through the button's listeners, so it follows the same path as a tap; before Awake
    // there is no button and nothing happens.
    if (Button* b = closeButton.Get()) b->Click();
}

LocalAdView& LocalAdView::Ensure(Scene& scene) {
    // Reuses a view that is already there, so repeated calls do not stack overlays that mirror the
    // same stage.
    if (LocalAdView* existing = scene.FindObjectOfType<LocalAdView>(true)) return *existing;
    GameObject& obj = scene.CreateObject("LocalAdView");
    auto& view = obj.AddComponent<LocalAdView>();
    scene.Awaken(obj);
    return view;
}

} // namespace figura::sdk
