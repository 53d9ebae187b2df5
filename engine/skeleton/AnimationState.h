#pragma once

#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/TrackEntry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace figura::engine {

class Skeleton;

/// Plays animations on tracks of a skeleton: set, queue, cross-fade, time scale, listeners.
/// Each frame: Update(dt), Apply(skeleton), skeleton.UpdateWorldTransforms(). Events are gathered during
/// Update and delivered at its end (and at the end of SetAnimation / AddAnimation / ClearTrack): entry
/// callbacks first, then the state's listeners. Higher tracks override lower ones where they key a
/// property. Main thread only.
class AnimationState {
public:
    using ListenerId = uint32_t;

    explicit AnimationState(std::shared_ptr<const SkeletonData> data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    [[nodiscard]] const SkeletonData& Data() const { return *data; }

    /// Replaces what plays on the track, cross-fading by the mix for the pair. A missing animation logs
    /// "Animation not found: " + name once and leaves the track as it was (null returned).
    TrackEntry* SetAnimation(int track, std::string_view name, bool loop);
    TrackEntry* SetAnimation(int track, int animationIndex, bool loop);
    /// Queues after the last entry of the track. delay > 0: seconds after the previous entry starts;
    /// delay <= 0: when the previous entry ends, less the mix, plus delay. An empty track starts it after delay.
    TrackEntry* AddAnimation(int track, std::string_view name, bool loop, float delay);
    TrackEntry* AddAnimation(int track, int animationIndex, bool loop, float delay);
    /// Ends everything on the track; the skeleton goes back to the setup pose there on the next Apply.
    void ClearTrack(int track);
    void ClearTracks();

    /// The track's current entry, or null. Don't keep the pointer past the call.
    [[nodiscard]] TrackEntry* Current(int track) const;
    /// The entry for a handle while it lives, else null.
    [[nodiscard]] TrackEntry* Find(TrackEntryHandle handle) const;

    /// Mix for pairs without their own (seconds). Starts as the data's default.
    [[nodiscard]] float DefaultMix() const { return defaultMix; }
    void SetDefaultMix(float seconds) { defaultMix = seconds < 0.0f ? 0.0f : seconds; }
    /// Cross-fade for one pair, overriding the data. Unknown names log once and change nothing.
    bool SetMix(std::string_view from, std::string_view to, float seconds);
    [[nodiscard]] float MixFor(int from, int to) const;

    /// Multiplies every track's time. Default 1; negative values are treated as 0.
    [[nodiscard]] float TimeScale() const { return timeScale; }
    void SetTimeScale(float s) { timeScale = s < 0.0f ? 0.0f : s; }

    /// State-wide listeners for every entry of every track. Removing during a callback is safe.
    ListenerId Listen(TrackEventType type, TrackEntryCallback callback);
    ListenerId ListenEvents(TrackEventCallback callback);
    void Unlisten(ListenerId id);

    /// Advances time by dt seconds and delivers the events it passed.
    void Update(float dt);
    /// Poses the skeleton (bones, slot colours, attachments, draw order) from every track. Keys only what
    /// the tracks key; everything else is put back to the setup pose first.
    void Apply(Skeleton& skeleton);

private:
    struct Track {
        TrackEntry* current = nullptr;
    };
    struct Queued {
        TrackEventType type;
        TrackEntryHandle entry;
        int eventKey = -1; ///< index into the animation's events, for Event
    };
    struct Listener {
        ListenerId id = 0;
        TrackEventType type = TrackEventType::Start;
        TrackEntryCallback callback;
        TrackEventCallback eventCallback;
    };
    struct EntrySlot {
        std::unique_ptr<TrackEntry> entry;
        uint32_t generation = 1;
        bool live = false;
    };

    TrackEntry* NewEntry(int track, int animationIndex, bool loop);
    void FreeEntry(TrackEntry* e);
    Track& TrackAt(int track);
    void MakeCurrent(int track, TrackEntry* entry, TrackEntry* previous);
    void EndEntry(TrackEntry* e); ///< End event, then freed after delivery
    void EndChain(TrackEntry* from);
    void ClearQueue(TrackEntry* e);
    void UpdateEntry(TrackEntry& e, float dt, bool currentEntry);
    void UpdateMix(TrackEntry& to, float dt);
    void Enqueue(TrackEventType type, TrackEntry& e, int eventKey = -1) { queue.push_back({type, e.handle, eventKey}); }
    void Drain();
    void Deliver(const Queued& q);
    const Pose& PoseEntry(const TrackEntry& e, const Pose& base, size_t depth);
    void ApplyDiscreteChain(const TrackEntry& e, Skeleton& skeleton) const;
    int AnimationIndex(std::string_view name, bool logMissing) const;

    std::shared_ptr<const SkeletonData> data;
    std::vector<Track> tracks;
    std::vector<EntrySlot> entries;
    std::vector<uint32_t> freeEntries;
    std::vector<TrackEntry*> toFree;
    std::vector<Queued> queue;
    std::vector<Listener> listeners;
    std::vector<MixData> mixes; ///< overrides of the data's mixes
    std::vector<int> eventScratch;
    std::vector<Pose> poseScratch; ///< two per mixing depth, reused
    Pose accumulated;
    ListenerId nextListener = 1;
    float defaultMix = 0.0f;
    float timeScale = 1.0f;
    bool draining = false;
};

} // namespace figura::engine
