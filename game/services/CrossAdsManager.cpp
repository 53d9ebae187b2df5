/*
 * Runs the cross-promotion panel: takes the remote list, downloads the games' videos and plays a
 * random cached one in a screen's container. A list passes from InitCrossAds through the
 * main-thread queue to DownloadVideo, which stores a record only once its video has proved
 * playable. Showing reads the stored records back, opens a video at once and reveals it in
 * FinishShow after the delay. `input` is the record on show and decides which link a tap opens.
 * Shows share one player, one pending routine and the same tweens, so each must cancel the one
 * before.
 */
#include "game/services/CrossAdsManager.h"

#include "engine/assets/Assets.h"
#include "engine/assets/ComponentBindings.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoSystem.h"
#include "game/services/CrossAdsPanel.h"
#include "sdk/LogText.h"
#include "sdk/ServiceHub.h"

#include <algorithm>
#include <cstring>

namespace figura {

using namespace engine;

namespace cross_ads_files {

constexpr const char* CANVAS_RESOURCE = "CrossAds/CrossAdsCanvas";
constexpr const char* PANEL_RESOURCE = "CrossAds/CrossAds";
constexpr const char* VIDEO_VIEW = "Video";

// Logged addresses lose their query: signed addresses carry tokens.
std::string LoggedUrl(const std::string& url) { return sdk::LogSafe(url.substr(0, url.find_first_of("?#"))); }

// An MP4 file normally opens with a box made of a four-byte size and then the type "ftyp", hence
// the offset of 4. Anything shorter than 8 bytes fails.
bool HasMp4Signature(std::span<const uint8_t> head) {
    return head.size() >= 8 && std::memcmp(head.data() + 4, "ftyp", 4) == 0;
}

bool FileExists(const std::filesystem::path& p) {
    // The error_code overload does not throw; a path that cannot be examined counts as absent.
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

void RemoveFile(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::remove(p, ec);
}

} // namespace cross_ads_files

CrossAdsManager::CrossAdsManager() = default;

CrossAdsManager::~CrossAdsManager() {
    // Workers post into ExecuteOnMainThread: stop them before it goes.
    downloader.reset();
}

void CrossAdsManager::Awake() {
    SingletonServices::Awake();
    // A duplicate gets no downloader, and DownloadVideo does nothing without one.
    if (IsDuplicate()) return;
    // Made here, not at start: the remote list may arrive before this service starts.
    int parallel = 2;
    // Without services the default of 2 stays. A setting of 20 is cut to 8 and a setting of 0 is
    // raised to 1.
    if (const auto* hub = GetScene().GetSystem<sdk::ServiceHub>())
        parallel = std::clamp(hub->Settings().crossPromotion.maxParallelDownloads, 1, 8);
    downloader = std::make_unique<FileDownloader>(ExecuteOnMainThread, parallel);
}

void CrossAdsManager::OnDestroy() {
    downloader.reset();
    videoPlayer.Stop();
    SingletonServices::OnDestroy();
}

// Built anew from the settings on each call. Without services the defaults of CrossAdsRules hold:
// https only, no loopback exception, 20 records.
CrossAdsRules CrossAdsManager::Rules() const {
    CrossAdsRules rules;
    if (const auto* hub = GetScene().GetSystem<sdk::ServiceHub>()) {
        const auto& s = hub->Settings().crossPromotion;
        rules.allowedSchemes = s.allowedSchemes;
        rules.allowLoopbackHttp = s.allowLoopbackHttp;
        rules.maxRecords = std::clamp(s.maxRecords, 0, 1000);
    }
    return rules;
}

DownloadOptions CrossAdsManager::DownloadLimits() const {
    DownloadOptions o;
    if (const auto* hub = GetScene().GetSystem<sdk::ServiceHub>()) {
        const auto& s = hub->Settings().crossPromotion;
        // Raised to at least 1 before the cast, because a negative int would become a huge
        // unsigned limit.
        o.maxBytes = static_cast<uint64_t>(std::max(s.maxVideoBytes, 1));
        o.connectTimeoutSeconds = std::max(s.connectTimeoutSeconds, 1);
        o.totalTimeoutSeconds = std::max(s.totalTimeoutSeconds, 1);
        o.maxRedirects = std::max(s.maxRedirects, 0);
        o.allowedSchemes = s.allowedSchemes;
        o.allowLoopbackHttp = s.allowLoopbackHttp;
    }
    // Set outside the branch so that the signature check also applies when there are no services.
    o.checkHead = &cross_ads_files::HasMp4Signature;
    return o;
}

// The same limits serve the probe after a download, the probe of a cached file and the opening for
// a show. Keep them shared, or a file accepted by one step could be refused by the next.
VideoLimits CrossAdsManager::VideoFileLimits() const {
    VideoLimits limits;
    limits.maxWidth = 1280;
    limits.maxHeight = 1280;
    limits.maxDurationSeconds = 60.0;
    limits.outMaxWidth = 320;
    limits.outMaxHeight = 320;
    return limits;
}

std::filesystem::path CrossAdsManager::SaveFolder() const {
    const PrefsStore* store = PrefsStore::Active();
    return store ? store->Folder() : std::filesystem::path{};
}

void CrossAdsManager::Start() {
    if (IsDuplicate()) return;
    if (const auto* video = GetScene().GetSystem<VideoSystem>()) videoPlayer.SetWaitForFrames(video->FrameExact());
    BuildPanel();
    // Brings the new panel to the same hidden state that a later hide leaves behind.
    HideCrossAds();
}

void CrossAdsManager::BuildPanel() {
    auto* assets = GetScene().GetSystem<Assets>();
    if (!assets) {
        Log::Warn("Cross Ads: no content to build the panel from");
        return;
    }
    // The canvas hangs under this object and the panel under the canvas until the first show moves
    // the panel into a screen's container.
    GameObject* canvas = assets->Instantiate(GetScene(), cross_ads_files::CANVAS_RESOURCE, &Owner());
    GameObject* panelObj = canvas ? assets->Instantiate(GetScene(), cross_ads_files::PANEL_RESOURCE, canvas) : nullptr;
    CrossAdsPanel* panel = panelObj ? panelObj->GetComponent<CrossAdsPanel>() : nullptr;
    if (!panel) {
        Log::Warn("Cross Ads: the panel \"{}\" could not be made; cross-promotion is off",
                  cross_ads_files::PANEL_RESOURCE);
        return;
    }
    // Set only once the panel exists; showing and hiding return early while this reference is
    // empty.
    crossAdsPanel = panel;
    Log::Info("Cross Ads panel: {}", panelObj->Name());
    textGameName = panel->textGameName;
    viewFrame = panel->viewFrame;
    objCrossAds = panel->objCrossAds;
    if (GameObject* frame = viewFrame.Get()) {
        viewFrameCanvasGroup = frame->GetComponent<CanvasGroup>();
        if (GameObject* view = frame->FindDescendant(cross_ads_files::VIDEO_VIEW)) videoView = view;
        frame->transform.SetLocalScale({0.0f, 0.0f});
    }
    if (CanvasGroup* group = viewFrameCanvasGroup.Get()) group->SetAlpha(0.0f);
}

// Only queues the list; Update parses it when it drains the queue. The lambda runs after this call
// has returned, so it holds its own copy of the text and a reference that yields null once the
// component is gone.
void CrossAdsManager::InitCrossAds(const std::string& item) {
    Log::Info("Init Cross Ads");
    ComponentRef<CrossAdsManager> self(this);
    ExecuteOnMainThread.Post([self, item] {
        CrossAdsManager* m = self.Get();
        if (!m || item.empty()) return;
        std::vector<CrossAdsInfo> parsed = CrossAdsRecords::Parse(item, m->Rules());
        Log::Info("Cross Ads list: {} characters, {} records accepted", item.size(), parsed.size());
        if (parsed.empty()) return; // nothing readable changes nothing
        m->listCrossAdsInfo = std::move(parsed);
        // The total is stored before the videos arrive. That is fine for showing, which passes
        // over slots that have no record or no file yet.
        m->SetCrossAdsTotal(static_cast<int>(m->listCrossAdsInfo.size()));
        for (int i = 0; i < static_cast<int>(m->listCrossAdsInfo.size()); ++i) {
            const CrossAdsInfo& info = m->listCrossAdsInfo[static_cast<size_t>(i)];
            const auto stored = m->LoadCrossAdsInfo(i);
            const auto path = m->GetCachePath(info);
            // A slot counts as cached only if the record stored at the same index has the same id
            // and its file exists. With ids 5, 8 stored and 8, 5 arriving, both slots differ, so
            // both videos are fetched again.
            bool cached = stored && stored->id == info.id && cross_ads_files::FileExists(path);
            std::string why;
            if (cached && !VideoDecoder::Probe(path, m->VideoFileLimits(), &why)) {
                Log::Warn("Cross Ads: cached video {} does not play ({}); deleted", path.filename().string(), why);
                cached = false;
            }
            if (cached) continue;
            // A file's presence is what makes a stored record eligible for showing, so a leftover
            // must go before its replacement is requested.
            if (cross_ads_files::FileExists(path)) cross_ads_files::RemoveFile(path);
            m->DownloadVideo(info, i);
        }
    });
}

void CrossAdsManager::Update() {
    // Drained before the early returns, because new lists and download work arrive through this
    // queue even when nothing is playing.
    ExecuteOnMainThread.Drain();
    if (!videoPlayer.IsPlaying()) return;
    const CrossAdsPanel* panel = crossAdsPanel.Get();
    if (!panel || !panel->Owner().ActiveInHierarchy()) return; // not on screen: decoding waits
    videoPlayer.Update(GetScene().clock.DeltaTime());
    // The file is given up, but `input` stays set, so a tap still opens the game that was on show.
    if (videoPlayer.Failed() && input) {
        Forget(*input, videoPlayer.FailReason());
        videoPlayer.Stop();
    }
}

int CrossAdsManager::CrossAdsTotal() const {
    const PrefsStore* store = PrefsStore::Active();
    const int total = store ? store->GetInt(CROSS_ADS_TOTAL, 0) : 0;
    // Clamped against the current rules, not those in force when it was saved: with a limit of 20,
    // a stored 50 reads as 20 and -1 as 0.
    return std::clamp(total, 0, Rules().maxRecords);
}

void CrossAdsManager::SetCrossAdsTotal(int total) {
    if (PrefsStore* store = PrefsStore::Active()) store->SetInt(CROSS_ADS_TOTAL, total);
}

std::string CrossAdsManager::VideoCachePath() const { return (SaveFolder() / "cache{0}.mp4").string(); }

std::filesystem::path CrossAdsManager::GetCachePath(const CrossAdsInfo& adsInfo) const {
    return SaveFolder() / CrossAdsRecords::CacheFileName(adsInfo.id);
}

// Returns nullopt for a missing store, an empty slot or a record that fails its checks. Only the
// last is logged, since a slot is normally empty until its download has finished.
std::optional<CrossAdsInfo> CrossAdsManager::LoadCrossAdsInfo(int index) const {
    const PrefsStore* store = PrefsStore::Active();
    if (!store) return std::nullopt;
    const std::string text = store->GetString(std::string(CROSS_ADS_INFO) + std::to_string(index), "");
    if (text.empty()) return std::nullopt;
    std::string why;
    auto info = CrossAdsRecords::FromJson(text, Rules(), &why);
    if (!info) Log::Error("Can't load Cross Ads Info ({}: {})", index, why);
    return info;
}

void CrossAdsManager::SaveCrossAdsInfo(const CrossAdsInfo& crossAdsInfo, int index) {
    PrefsStore* store = PrefsStore::Active();
    if (!store) return;
    store->SetString(std::string(CROSS_ADS_INFO) + std::to_string(index), CrossAdsRecords::ToJson(crossAdsInfo));
    store->Flush();
}

void CrossAdsManager::DownloadVideo(const CrossAdsInfo& crossAdsInfo, int index) {
    if (crossAdsInfo.videoUrl.empty() || !downloader) return;
    Log::Info("Downloading...{}", cross_ads_files::LoggedUrl(crossAdsInfo.videoUrl));
    ComponentRef<CrossAdsManager> self(this);
    // Fixed now and captured, so the callback probes and, if need be, deletes the same file that
    // this download was told to write.
    const auto path = GetCachePath(crossAdsInfo);
    downloader->Start(crossAdsInfo.videoUrl, path, DownloadLimits(),
                      [self, crossAdsInfo, index, path](const DownloadResult& r) {
                          CrossAdsManager* m = self.Get();
                          if (!m) return;
                          if (!r.ok) {
                              Log::Warn("Download Error: {}", r.error);
                              return;
                          }
                          std::string why;
                          // The signature check saw only the first bytes, so the file is probed
                          // before its record is saved. Saving comes last: a stored record then
                          // stands for a video that has passed.
                          if (!VideoDecoder::Probe(path, m->VideoFileLimits(), &why)) {
                              Log::Warn("Download Error: the video does not play ({}); deleted", why);
                              cross_ads_files::RemoveFile(path);
                              return;
                          }
                          m->SaveCrossAdsInfo(crossAdsInfo, index);
                          Log::Info("Completed Download!");
                      });
}

// Deletes the file and leaves the stored record. Shows skip a record without its file, and the
// next list that names the game downloads it again.
void CrossAdsManager::Forget(const CrossAdsInfo& info, const std::string& why) {
    const auto path = GetCachePath(info);
    Log::Warn("Cross Ads: video {} does not play ({}); deleted", path.filename().string(), why);
    cross_ads_files::RemoveFile(path);
}

bool CrossAdsManager::IsShowPending() const { return GetScene().routines.IsRunning(pendingShow); }

Image* CrossAdsManager::VideoImage() const {
    GameObject* view = videoView.Get();
    return view ? view->GetComponent<Image>() : nullptr;
}

// Brings the shared parts to rest before a new show or a hide. Otherwise an earlier routine could
// still reach FinishShow, and a running tween would overwrite the zero scale and alpha set next.
void CrossAdsManager::CancelPendingShow() {
    if (IsShowPending()) StopRoutine(pendingShow);
    pendingShow = {};
    if (auto* tweens = GetScene().GetSystem<TweenSystem>(); tweens && viewFrame) {
        // The scale tween targets the frame and the fade tween targets its canvas group, so each
        // needs its own call.
        tweens->KillTweensOf(viewFrame);
        if (CanvasGroup* group = viewFrameCanvasGroup.Get()) tweens->KillTweensOf(*group);
    }
    videoPlayer.Stop();
}

void CrossAdsManager::ShowCrossAds(GameObject* containter, float delay) {
    if (!containter) return;
    // Moves the container to the last place among its siblings: with four children that is index
    // 3. It happens even if the panel turns out to be unavailable, as that check comes later.
    if (GameObject* parent = containter->Parent())
        containter->SetSiblingIndex(static_cast<int>(parent->Children().size()) - 1);
    CrossAdsPanel* panel = crossAdsPanel.Get();
    GameObject* frame = viewFrame.Get();
    if (!panel || !frame) return;
    CancelPendingShow();
    // A screen that has gone by the time its delayed show arrives does not want the panel any more.
    if (!containter->ActiveInHierarchy()) {
        HideCrossAds();
        return;
    }
    // Holds a reference rather than `this`, so a tap after the manager is gone does nothing.
    panel->OnClickCross = [self = ComponentRef<CrossAdsManager>(this)] {
        if (CrossAdsManager* m = self.Get()) m->LoadLinkGame();
    };

    GameObject& panelObj = panel->Owner();
    panelObj.SetParent(containter, false);
    // The position and rotation are reset after the move, so nothing carries over from the
    // previous container.
    if (auto* rect = panelObj.GetComponent<RectTransform>()) rect->anchoredPosition = {0.0f, 0.0f};
    panelObj.transform.SetLocalPosition({0.0f, 0.0f});
    panelObj.transform.SetLocalRotation(0.0f);
    // The frame is made invisible before the panel is activated, so nothing flashes up during the
    // delay; FinishShow brings it in.
    frame->transform.SetLocalScale({0.0f, 0.0f});
    if (CanvasGroup* group = viewFrameCanvasGroup.Get()) group->SetAlpha(0.0f);
    if (auto* rect = frame->GetComponent<RectTransform>()) rect->anchoredPosition = {0.0f, 0.0f};
    panelObj.SetActive(true);

    input.reset(); // a tap opens only what this show puts up
    std::vector<CrossAdsInfo> candidates;
    const int total = CrossAdsTotal();
    // The stored records are read again for each show, because downloads may have finished since
    // the last one.
    for (int i = 0; i < total; ++i)
        if (auto info = LoadCrossAdsInfo(i); info && cross_ads_files::FileExists(GetCachePath(*info)))
            candidates.push_back(*info);
    // With nothing cached the frame stays at zero scale and `input` stays empty, so a tap opens
    // nothing.
    if (candidates.empty()) return;

    // Indexing relies on Range leaving out its upper bound: three candidates need 0, 1 or 2.
    input = candidates[static_cast<size_t>(GetScene().random.Range(0, static_cast<int>(candidates.size())))];
    const auto path = GetCachePath(*input);
    if (!cross_ads_files::FileExists(path)) return;
    std::string why;
    // Opened before the delay so that the texture is there for the image below; playback waits for
    // FinishShow.
    if (!videoPlayer.Open(path, VideoFileLimits(), &why)) {
        // Forget reads the record through a reference to what `input` holds, so the reset has to
        // follow it.
        Forget(*input, why);
        input.reset();
        return;
    }
    if (Image* image = VideoImage()) image->SetSprite(Sprite::FromTexture(videoPlayer.GetTexture()));

    ComponentRef<CrossAdsManager> self(this);
    // The coroutine takes its values as parameters because those are copied into its frame.
    // Captures would live in the temporary lambda, which is gone before the wait ends. The handle
    // kept here is what CancelPendingShow stops.
    pendingShow = StartRoutine([](ComponentRef<CrossAdsManager> me, float seconds) -> Routine {
        co_await WaitForSeconds(seconds);
        if (CrossAdsManager* m = me.Get()) m->FinishShow();
    }(self, delay));
}

void CrossAdsManager::FinishShow() {
    pendingShow = {};
    // Looked up again because the objects may have been destroyed during the delay.
    GameObject* frame = viewFrame.Get();
    CrossAdsPanel* panel = crossAdsPanel.Get();
    if (!frame || !panel) return;
    if (GameObject* content = objCrossAds.Get()) {
        content->SetActive(true);
        content->transform.SetLocalScale({1.0f, 1.0f});
    }
    frame->SetActive(true);
    if (auto* tweens = GetScene().GetSystem<TweenSystem>()) {
        // Grows the frame from 0 to full size on the panel's own curve while the group fades in.
        // Without a tween system the branch below sets the end values directly.
        tweens->Scale(frame, 1.0f, FRAME_IN_SECONDS).SetEase(panel->curveIn);
        if (CanvasGroup* group = viewFrameCanvasGroup.Get())
            tweens->Fade(*group, 1.0f, FRAME_IN_SECONDS).SetEase(Ease::InQuad);
    } else {
        frame->transform.SetLocalScale({1.0f, 1.0f});
        if (CanvasGroup* group = viewFrameCanvasGroup.Get()) group->SetAlpha(1.0f);
    }
    // Started only now, so the video does not run on unseen during the delay.
    videoPlayer.Play();
    if (Text* text = textGameName.Get()) text->SetText(input ? CrossAdsRecords::DisplayName(input->gameName) : "");
}

void CrossAdsManager::HideCrossAds() {
    // Comes first, or a waiting FinishShow would switch the frame back on after this hide.
    CancelPendingShow();
    CrossAdsPanel* panel = crossAdsPanel.Get();
    if (!panel) return;
    panel->Owner().SetActive(false);
    if (GameObject* frame = viewFrame.Get()) {
        frame->transform.SetLocalScale({0.0f, 0.0f});
        frame->SetActive(false);
    }
    if (GameObject* content = objCrossAds.Get()) content->SetActive(false);
}

void CrossAdsManager::LoadLinkGame() {
    if (!input) {
        // The flag keeps repeated taps from filling the log; only the first is reported.
        if (!loggedNothingToOpen) Log::Info("Cross Ads: nothing shown yet, so nothing to open");
        loggedNothingToOpen = true;
        return;
    }
    std::string why;
    // The record passed these checks when it was loaded, but the rules are read afresh here, so a
    // changed setting counts before the link is opened.
    if (!CrossAdsRecords::CheckUrl(input->gameUrl, Rules(), &why)) {
        Log::Warn("Cross Ads: the game's link is refused ({})", why);
        return;
    }
    auto* hub = GetScene().GetSystem<sdk::ServiceHub>();
    if (!hub) {
        Log::Warn("Cross Ads: no services set up; the game's link is not opened");
        return;
    }
    if (!hub->Network().IsReachable()) {
        // The message takes the place of the game's name until the next FinishShow writes a name
        // again.
        if (Text* text = textGameName.Get()) text->SetText("Connect Internet!");
        return;
    }
    hub->Urls().Open(input->gameUrl);
}

void CrossAdsManager::RegisterBindings(ComponentBindings<CrossAdsManager>& b) {
    b.Operation<&CrossAdsManager::HideCrossAds>("HideCrossAds")
        .Operation<&CrossAdsManager::LoadLinkGame>("LoadLinkGame");
}

} // namespace figura
