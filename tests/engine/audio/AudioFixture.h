/*
 * Gives each audio test its own scene, assets rooted in a scratch folder, and an audio system
 * running on a silent backend. A test makes clips with Clip, attaches them with Source, moves time
 * on with Frames, and then reads the backend's record through silent.
 */
#pragma once

#include "TestSounds.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentBackend.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

namespace figura::engine::test {

/// A scene with a silent audio system and a scratch content folder.
class AudioFixture : public ::testing::Test {
protected:
    static constexpr float DT = 1.0f / 60.0f;

    void SetUp() override {
        root = MakeTempContent();
        assets.SetRoot(root);
        audio = &scene.AddSystem<AudioSystem>(std::make_unique<SilentBackend>(), &assets);
        silent = audio->Silent();
        // A fatal failure in SetUp keeps gtest from running the test body, so tests can use silent
        // without a null check.
        ASSERT_NE(silent, nullptr);
    }
    void TearDown() override {
        scene.Clear();
        std::filesystem::remove_all(root);
    }

    /// A WAV of `seconds` under Sounds/, loaded through the assets.
    AudioClipPtr Clip(const std::string& name, double seconds) {
        WriteWav(root / "Sounds" / (name + ".wav"), seconds);
        return assets.Load<AudioClip>("Sounds/" + name);
    }
    AudioSource& Source(const std::string& name, AudioClipPtr clip = {}, bool playOnAwake = false) {
        GameObject& obj = scene.CreateObject(name);
        AudioSource& s = obj.AddComponent<AudioSource>();
        s.clip = std::move(clip);
        s.playOnAwake = playOnAwake;
        // Waking comes last so that the clip and playOnAwake are already set when the source
        // wakes.
        scene.Awaken(obj);
        return s;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Tick(DT);
    }

    std::filesystem::path root;
    // Declared before scene and so destroyed after it, because the audio system in the scene is
    // given a pointer to it.
    Assets assets;
    Scene scene;
    AudioSystem* audio = nullptr;
    SilentBackend* silent = nullptr;
};

} // namespace figura::engine::test
