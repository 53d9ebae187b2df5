#pragma once

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Routine.h"
#include "engine/net/FileDownload.h"
#include "engine/video/VideoPlayer.h"
#include "game/model/SingletonServices.h"
#include "game/services/CrossAdsInfo.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace figura {

namespace engine {
template <class T> class ComponentBindings;
class CanvasGroup;
class Image;
class Text;
} // namespace engine

class CrossAdsPanel;

/// The cross-promotion service: owns the one panel, its video, the promoted games' list and their video
/// downloads. Screens move the panel into a container of theirs with ShowCrossAds and take it away with
/// HideCrossAds. Videos are kept as "cache{id}.mp4" in the save folder and their records in the store;
/// a record is stored only once its video is complete and decodes. Main thread; downloads run on workers
/// and hand their results back through ExecuteOnMainThread.
class CrossAdsManager final : public SingletonServices<CrossAdsManager> {
public:
    static constexpr const char* CROSS_ADS_INFO = "CROSS_ADS_INFO";
    static constexpr const char* CROSS_ADS_TOTAL = "CROSS_ADS_TOTAL";
    static constexpr float FRAME_IN_SECONDS = 0.35f;

    engine::ComponentRef<CrossAdsPanel> crossAdsPanel;
    engine::VideoPlayer videoPlayer;
    engine::ObjectRef viewFrame;
    engine::ObjectRef objCrossAds;
    engine::ComponentRef<engine::CanvasGroup> viewFrameCanvasGroup;
    engine::ComponentRef<engine::Text> textGameName;
    /// The record shown; none until a show found a cached video.
    std::optional<CrossAdsInfo> input;
    /// Records of the remote list of this run, in accepted order.
    std::vector<CrossAdsInfo> listCrossAdsInfo;
    /// Work handed to the main thread (remote list, finished downloads); drained every frame.
    engine::MainThreadQueue ExecuteOnMainThread;

    CrossAdsManager();
    ~CrossAdsManager() override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// The remote list ("ad_inhouse"); parsed and applied on the main thread at the next frame.
    void InitCrossAds(const std::string& item);
    void ShowCrossAds(engine::GameObject* containter, float delay);
    void HideCrossAds();
    void LoadLinkGame();

    /// Stored record count, clamped to the record cap.
    [[nodiscard]] int CrossAdsTotal() const;
    void SetCrossAdsTotal(int total);
    /// The save folder + "/cache{0}.mp4".
    [[nodiscard]] std::string VideoCachePath() const;
    [[nodiscard]] std::filesystem::path GetCachePath(const CrossAdsInfo& adsInfo) const;
    [[nodiscard]] std::optional<CrossAdsInfo> LoadCrossAdsInfo(int index) const;
    void SaveCrossAdsInfo(const CrossAdsInfo& crossAdsInfo, int index);
    void DownloadVideo(const CrossAdsInfo& crossAdsInfo, int index);

    /// Downloads queued or running (tests and the driver).
    [[nodiscard]] int PendingDownloads() const { return downloader ? downloader->Pending() : 0; }
    /// Whether a show is waiting for its delay.
    [[nodiscard]] bool IsShowPending() const;
    [[nodiscard]] engine::Image* VideoImage() const;

    static void RegisterBindings(engine::ComponentBindings<CrossAdsManager>& b);

private:
    void BuildPanel();
    void CancelPendingShow();
    void FinishShow();
    void Forget(const CrossAdsInfo& info, const std::string& why);
    [[nodiscard]] CrossAdsRules Rules() const;
    [[nodiscard]] engine::DownloadOptions DownloadLimits() const;
    [[nodiscard]] engine::VideoLimits VideoFileLimits() const;
    [[nodiscard]] std::filesystem::path SaveFolder() const;

    std::unique_ptr<engine::FileDownloader> downloader;
    engine::RoutineHandle pendingShow;
    engine::ObjectRef videoView;
    bool loggedNothingToOpen = false;
};

} // namespace figura
