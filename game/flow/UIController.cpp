/*
 * Owns the screen fade, the main menu with its settings buttons, the shop panel's position and the
 * dimming panel behind popups. Menu clicks are handed to Screens, which calls back into
 * StartFadeScreen, HideMainMenu and similar steps here. The screen fade runs on tweens and the
 * dimming panel on coroutines, with panelFade holding the one panel routine so that a new fade
 * replaces the old. Awake publishes the instance and the flow model before Start shows the first
 * screen.
 */
#include "game/flow/UIController.h"

#include "engine/assets/ComponentBindings.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/flow/GameController.h"
#include "game/flow/GamePlay.h"
#include "game/flow/LosePopup.h"
#include "game/flow/Screens.h"
#include "game/flow/WinPopup.h"
#include "game/model/SectionSettings.h"
#include "game/model/TaskUtil.h"
#include "game/select/ListLevel.h"
#include "game/services/Bridge.h"
#include "game/services/CrossAdsEvent.h"
#include "game/show/ShopContainer.h"
#include "game/show/SoundManager.h"

namespace figura {

using namespace engine;

namespace {

// Length of each half of the screen fade, so covering and uncovering take 0.9 s together.
constexpr float FADE_TIME = 0.45f;

// Takes a pointer to the member instead of the clip, so the clip is read only once a SoundManager
// is known to exist.
void PlayClip(AudioClipPtr SoundManager::*clip) {
    if (SoundManager* sm = SoundManager::instance) sm->PlayAudioClip(sm->*clip);
}

} // namespace

void UIController::Awake() {
    ClaimInstance(instance, *this);
    Screens::InstallFlowModel();
    GetScene().clock.SetTargetFrameRate(60.0f);
}

void UIController::OnDestroy() { ReleaseInstance(instance, *this); }

void UIController::Start() {
    UpdateSoundState();
    UpdateMusicState();
    Screens::FirstScreen(*this);
}

ListLevel* UIController::LevelList() {
    // The list's own instance is preferred; the configured reference serves as long as the list
    // has not registered itself.
    if (ListLevel::instance) return ListLevel::instance;
    return instance ? instance->listLevel.Get() : nullptr;
}

// Covers the screen, then runs `callback` and uncovers. Callers must allow for the callback
// running before this returns, which happens when the image or the tween system is missing.
void UIController::StartFadeScreen(Callback<> callback) {
    Image* fade = fadeScreen.Get();
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    if (!fade || !tweens) {
        // without the fade the swap still has to happen
        callback();
        return;
    }
    // EndFadeScreen deactivates the image's object after each fade, so it has to be switched on
    // again before it can be seen.
    fade->Owner().SetActive(true);
    ComponentRef<UIController> self(this);
    tweens->Fade(*fade, 1.0f, FADE_TIME).SetEase(Ease::InBack).OnComplete([self, callback] {
        // Uncovering is requested first, but it has only just begun when the callback runs, so the
        // swap is still hidden. The callback sits outside the check and runs even if this
        // controller has been destroyed.
        if (UIController* ui = self.Get()) ui->EndFadeScreen();
        callback();
    });
}

void UIController::EndFadeScreen() {
    Image* fade = fadeScreen.Get();
    auto* tweens = GetScene().GetSystem<TweenSystem>();
    if (!fade || !tweens) return;
    ComponentRef<Image> fadeRef(fade);
    tweens->Fade(*fade, 0.0f, FADE_TIME).SetEase(Ease::OutBack).OnComplete([fadeRef] {
        // Once transparent, the image is switched off so that it no longer lies over the screen.
        if (Image* f = fadeRef.Get()) f->Owner().SetActive(false);
    });
}

void UIController::MoveShopContainer(Vec2 localPosition) {
    GameObject* holder = shopUIHolder.Get();
    if (!holder) return;
    // The inner panel moves, not the holder. The holder is activated for any position, so moving
    // the panel away does not deactivate the shop.
    if (auto* shop = holder->GetComponent<ShopContainer>())
        if (GameObject* panel = shop->container.Get()) panel->transform.SetLocalPosition(localPosition);
    holder->SetActive(true);
}

void UIController::ShowShopUI() {
    GameController* gc = GameController::instance;
    // The menu is hidden only when a level is loaded behind it. Without a level it stays on under
    // the shop, and ShopClosed counts on finding it there.
    if (gc && gc->currentState == State::UI && gc->CurrentLevel()) HideMainMenu();
    MoveShopContainer({0.0f, 0.0f});
    SoundManager::PlayMusicList(&SoundManager::listMusicSelectLevel);
    if (CrossAdsEvent* ads = crossAds.Get()) ads->HideCrossAds();
}

void UIController::HideShopUI() { Screens::ShopClosed(*this); }

void UIController::BackToMain() {
    if (GameObject* menu = menuObj.Get()) menu->SetActive(true);
    // Collapses the settings group without animation, so the menu always comes back with it
    // closed.
    ResetZoomSetting();
    if (GameController* gc = GameController::instance) gc->DestroyLevel();
    if (CrossAdsEvent* ads = crossAds.Get()) ads->ShowCrossAds();
}

void UIController::HideMainMenu() {
    if (GameObject* menu = menuObj.Get()) menu->SetActive(false);
}

void UIController::OnPlayButtonClick() { Screens::MenuToLevel(*this); }

void UIController::OnClickSelectLevel() { Screens::MenuToList(*this); }

void UIController::OnSettingButtonClick() {
    // Clicks are ignored while the buttons move, otherwise an opening and a closing animation
    // could run over each other.
    if (isPlaySettingAnim) return;
    if (settingGroupShowing) {
        PlayClip(&SoundManager::settingCloseButton);
        ZoomInSetting();
    } else {
        PlayClip(&SoundManager::settingOpenButton);
        ZoomOutSetting();
    }
}

void UIController::RestartSettingAnimations(const char* id) {
    for (const ObjectRef& ref : listSettingButton)
        if (GameObject* button = ref.Get())
            if (auto* anim = button->GetComponent<TweenAnimation>()) anim->DORestartById(id);
}

void UIController::ZoomOutSetting() {
    // The flag flips when the animation starts, not when it ends, so it already names the state
    // the next accepted click will leave. "Out" shows the group and "In" hides it.
    settingGroupShowing = true;
    isPlaySettingAnim = true;
    RestartSettingAnimations("Out");
    ComponentRef<UIController> self(this);
    // The lock is released by this timer, not by the animations themselves. Button animations
    // longer than 0.5 s would need a longer delay here.
    TaskUtil::Delay(
        *this,
        [self] {
            if (UIController* ui = self.Get()) ui->isPlaySettingAnim = false;
        },
        0.5f);
}

void UIController::ZoomInSetting() {
    settingGroupShowing = false;
    isPlaySettingAnim = true;
    RestartSettingAnimations("In");
    ComponentRef<UIController> self(this);
    TaskUtil::Delay(
        *this,
        [self] {
            if (UIController* ui = self.Get()) ui->isPlaySettingAnim = false;
        },
        0.5f);
}

void UIController::ResetZoomSetting() {
    settingGroupShowing = false;
    isPlaySettingAnim = false;
    // Scale 0 is the hidden state of the buttons; their objects stay active.
    for (const ObjectRef& ref : listSettingButton)
        if (GameObject* button = ref.Get()) button->transform.SetLocalScale({0.0f, 0.0f});
}

void UIController::OnMusicButtonClick() {
    SoundManager* sm = SoundManager::instance;
    // Without a SoundManager the click changes nothing, not even the stored setting.
    if (!sm) return;
    sm->musicEnable = !sm->musicEnable;
    SectionSettings::SetMusicEnable(sm->musicEnable);
    // The icon reads the SoundManager's flag, so it is refreshed after the flip. UpdateSoundBG
    // then lets the background music follow the new value.
    UpdateMusicState();
    sm->UpdateSoundBG();
}

void UIController::OnSoundButtonClick() {
    SoundManager* sm = SoundManager::instance;
    if (!sm) return;
    sm->soundEnable = !sm->soundEnable;
    SectionSettings::SetSoundEnable(sm->soundEnable);
    UpdateSoundState();
}

void UIController::UpdateMusicState() {
    const SoundManager* sm = SoundManager::instance;
    // The live flag wins; the stored setting is used only while there is no SoundManager.
    const bool on = sm ? sm->musicEnable : SectionSettings::MusicEnable();
    if (Image* img = musicImage.Get()) img->SetSprite(on ? musicEnableSprite : musicDisableSprite);
}

void UIController::UpdateSoundState() {
    const SoundManager* sm = SoundManager::instance;
    const bool on = sm ? sm->soundEnable : SectionSettings::SoundEnable();
    if (Image* img = soundImage.Get()) img->SetSprite(on ? soundEnableSprite : soundDisableSprite);
}

void UIController::OnClickPrivacy() {
    WithBridge([](Bridge& b) { b.PrivacyPolicy(); });
}

void UIController::FadeInPanel() {
    Image* panel = panelPopup.Get();
    if (!panel) return;
    panel->Owner().SetActive(true);
    StopRoutine(panelFade); // a fade-out still running would hide the panel this fade-in shows
    // Ends at an alpha of about 0.75, against about 0.59 for the loading variant, which also takes
    // half the time.
    panelFade = StartRoutine(FadeIn(190.0f / 255.0f, panel, 0.2f, {}));
}

void UIController::FadeInPanelForLoading() {
    Image* panel = panelPopup.Get();
    if (!panel) return;
    panel->Owner().SetActive(true);
    // Stops a fade-out as well, whose completion would otherwise deactivate the panel during
    // loading.
    StopRoutine(panelFade);
    panelFade = StartRoutine(FadeIn(150.0f / 255.0f, panel, 0.1f, {}));
}

void UIController::FadeOutPanel() {
    Image* panel = panelPopup.Get();
    if (!panel) return;
    ComponentRef<Image> ref(panel);
    StopRoutine(panelFade);
    // The object is deactivated only on completion, so a fade-out that is stopped midway leaves
    // the panel active for the fade that replaces it.
    panelFade = StartRoutine(FadeOut(panel, 0.2f, [ref] {
        if (Image* p = ref.Get()) p->Owner().SetActive(false);
    }));
}

// Raises alpha linearly from 0, whatever it was before. For a target of 0.6 over 0.2 s, alpha is
// 0.3 after 0.1 s. If the image disappears midway, the routine ends without calling `callback`.
Routine UIController::FadeIn(float target, ComponentRef<Image> image, float time, Callback<> callback) {
    float t = 0.0f;
    while (t < time) {
        Image* img = image.Get();
        if (!img) co_return;
        img->SetAlpha(target * Clamp01(time > 0.0f ? t / time : 1.0f));
        co_await NextFrame();
        t += DeltaTime();
    }
    // The loop stops once t reaches `time`, usually without having written the full value, so the
    // exact target is set here. With a time of 0 this is the only write.
    if (Image* img = image.Get()) img->SetAlpha(target);
    callback();
}

Routine UIController::FadeOut(ComponentRef<Image> image, float time, Callback<> onComplete) {
    Image* first = image.Get();
    if (!first) co_return;
    // Starting from the present alpha lets a fade-out take over from an unfinished fade-in without
    // a jump.
    const float a0 = first->Alpha();
    float u = 0.0f;
    // The loop ends before writing alpha 0. From 0.6 over 0.2 s with frames of 0.05 s it writes
    // about 0.6, 0.45, 0.3 and 0.15, and then `onComplete` has to hide the image. A time of 0
    // still takes one frame.
    while (u < 1.0f) {
        Image* img = image.Get();
        if (!img) co_return;
        img->SetAlpha(a0 * (1.0f - Clamp01(u)));
        co_await NextFrame();
        u += time > 0.0f ? DeltaTime() / time : 1.0f;
    }
    onComplete();
}

void UIController::RegisterBindings(ComponentBindings<UIController>& b) {
    b.Field<&UIController::listLevel>("listLevel")
        .Field<&UIController::winPopup>("winPopup")
        .Field<&UIController::losePopup>("losePopup")
        .Field<&UIController::hintObj>("hintObj")
        .Field<&UIController::extraButton>("extraButton")
        .Field<&UIController::panelPopup>("panelPopup")
        .Field<&UIController::menuObj>("menuObj")
        .Field<&UIController::fadeScreen>("fadeScreen")
        .Field<&UIController::crossAds>("crossAds")
        .Field<&UIController::gamePlay>("gamePlay")
        .Field<&UIController::listSettingButton>("listSettingButton")
        .Field<&UIController::musicImage>("musicImage")
        .Field<&UIController::musicEnableSprite>("musicEnableSprite")
        .Field<&UIController::musicDisableSprite>("musicDisableSprite")
        .Field<&UIController::soundImage>("soundImage")
        .Field<&UIController::soundEnableSprite>("soundEnableSprite")
        .Field<&UIController::soundDisableSprite>("soundDisableSprite")
        .Field<&UIController::shopUIHolder>("shopUIHolder")
        .Field<&UIController::shopHomeUIHolder>("shopHomeUIHolder")
        .Field<&UIController::nextGamePlayBttn>("nextGamePlayBttn")
        .Field<&UIController::hintGamePlayButton>("hintGamePlayButton")
        .Field<&UIController::shopAdsBttn>("shopAdsBttn")
        .State<&UIController::settingGroupShowing>("settingGroupShowing")
        .State<&UIController::isPlaySettingAnim>("isPlaySettingAnim")
        .Operation<&UIController::EndFadeScreen>("EndFadeScreen")
        .Operation<&UIController::ShowShopUI>("ShowShopUI")
        .Operation<&UIController::HideShopUI>("HideShopUI")
        .Operation<&UIController::BackToMain>("BackToMain")
        .Operation<&UIController::HideMainMenu>("HideMainMenu")
        .Operation<&UIController::OnPlayButtonClick>("OnPlayButtonClick")
        .Operation<&UIController::OnClickSelectLevel>("OnClickSelectLevel")
        .Operation<&UIController::OnSettingButtonClick>("OnSettingButtonClick")
        .Operation<&UIController::OnMusicButtonClick>("OnMusicButtonClick")
        .Operation<&UIController::OnSoundButtonClick>("OnSoundButtonClick")
        .Operation<&UIController::OnClickPrivacy>("OnClickPrivacy")
        .Operation<&UIController::FadeInPanel>("FadeInPanel")
        .Operation<&UIController::FadeInPanelForLoading>("FadeInPanelForLoading")
        .Operation<&UIController::FadeOutPanel>("FadeOutPanel")
        .Operation<&UIController::ZoomInSetting>("ZoomInSetting")
        .Operation<&UIController::ZoomOutSetting>("ZoomOutSetting")
        .Operation<&UIController::ResetZoomSetting>("ResetZoomSetting")
        .Operation<&UIController::UpdateMusicState>("UpdateMusicState")
        .Operation<&UIController::UpdateSoundState>("UpdateSoundState");
}

} // namespace figura
