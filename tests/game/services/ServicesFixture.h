/*
 * Gives service tests a bare engine scene with a ServiceHub, without launching the game. A test
 * calls Boot, which builds the scene and hub and hands the scene to the Bridge, and then advances
 * time with Frames or Seconds. The bridge and managers keep static state, so it is reset on both
 * sides of every test.
 */
#pragma once

#include "engine/core/Scene.h"
#include "game/services/AdsManager.h"
#include "game/services/Bridge.h"
#include "game/services/ServicesManager.h"
#include "sdk/ServiceHub.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace figura::test {

/// A scene with the local services and a save folder of its own; resets the bridge's statics.
class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Bridge::ResetStaticsForTests();
        SingletonServices<ServicesManager>::ResetStatics();
        AdsManager::ResetStatics();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        saveDir = std::filesystem::temp_directory_path() /
                  (std::string("figura-services-") + info->name() + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(saveDir);
        std::filesystem::create_directories(saveDir);
    }
    void TearDown() override {
        // The scene goes first: its destruction must clear Bridge::instance, and its systems
        // should be gone before the statics are reset and the save folder is deleted.
        scene.reset();
        EXPECT_EQ(Bridge::instance, nullptr);
        Bridge::ResetStaticsForTests();
        SingletonServices<ServicesManager>::ResetStatics();
        AdsManager::ResetStatics();
        std::filesystem::remove_all(saveDir);
    }

    // Defaults with ads that load without delay and run for 2 s or 1 s, which keeps simulated
    // waits short.
    static sdk::DeploymentSettings FastSettings() {
        sdk::DeploymentSettings s = sdk::DeploymentSettings::Defaults();
        s.ads.loadDelay = 0.0f;
        s.ads.rewardedSeconds = 2.0f;
        s.ads.interstitialSeconds = 1.0f;
        return s;
    }

    // Must run before Frames or Seconds, which use the scene. The returned hub belongs to the
    // scene and ends with it.
    sdk::ServiceHub& Boot(sdk::DeploymentSettings settings = FastSettings()) {
        scene = std::make_unique<engine::Scene>();
        hub = &scene->AddSystem<sdk::ServiceHub>(std::move(settings), saveDir);
        // every address the bridge opens lands here instead of a browser
        hub->Urls().SetLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
        Bridge::SetHomeScene(scene.get());
        return *hub;
    }

    /// Engine frames at 60 per second.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene->Tick(1.0f / 60.0f);
    }
    // Adding 0.5 rounds to the nearest frame: 1.01 s is 60.6 frames and becomes 61.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

    std::filesystem::path saveDir;
    std::unique_ptr<engine::Scene> scene;
    sdk::ServiceHub* hub = nullptr;
    std::vector<std::vector<std::string>> launched;
};

} // namespace figura::test
