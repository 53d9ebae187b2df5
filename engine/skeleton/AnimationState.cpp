/*
 * Advances animation entries on numbered tracks, blends their poses and reports what happened to
 * callbacks. Each track has one current entry with two lists hanging from it: next leads to
 * entries waiting to play, mixingFrom to older ones still fading out. Update moves time and swaps
 * in waiting entries, Drain delivers the resulting notices and then recycles ended entries, and
 * Apply turns the present state into a skeleton pose without advancing anything. Calls that change
 * a track drain too, so user callbacks can run before they return.
 */
#include "engine/skeleton/AnimationState.h"

#include "engine/core/Log.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

// Entries live in generational slots so handles can outlive them safely. Events are queued while time
// advances and delivered afterwards; a callback may set or queue animations, which only appends to the
// queue. Entries that end are freed once the queue is empty, so every callback sees a live entry.
// Poses are sampled statelessly: a cross-fade blends the full pose of the old entry (itself possibly
// mixing) with the new one, so properties only one side keys fade to or from the setup pose.

namespace figura::engine {

namespace {

constexpr int MAX_TRACKS = 16;
constexpr int MAX_MIX_DEPTH = 4;       // older fades are cut so a change every frame cannot grow a chain
constexpr int MAX_LOOPS_PER_STEP = 64; // a huge step over a tiny loop raises a bounded number of completes

} // namespace

std::string_view TrackEntry::Name() const { return animation ? std::string_view(animation->name) : std::string_view(); }

float TrackEntry::Duration() const { return animation ? animation->duration : 0.0f; }

// Maps track time to a moment in the animation. A negative track time is a delay still counting
// down and shows the pose at 0. With a duration of 2, track time 5 gives 1 when looping and 2 when
// not.
float TrackEntry::AnimationTime() const {
    const float dur = Duration();
    if (trackTime <= 0.0f || dur <= 0.0f) return 0.0f;
    if (loop) return std::fmod(trackTime, dur);
    return std::min(trackTime, dur);
}

void TrackEntry::SetDelay(float seconds) {
    seconds = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    // A playing entry has no predecessor to measure from, so the delay becomes negative track
    // time: 0.5 gives -0.5, and UpdateEntry raises nothing until it reaches 0. Setting eventTime
    // to -1 makes keys at 0 due again. A waiting entry's delay is compared with its predecessor's
    // track time in Update.
    if (current) {
        trackTime = -seconds;
        eventTime = -1.0f;
        completions = 0;
    } else {
        delay = seconds;
    }
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> d) : data(std::move(d)) {
    FIGURA_ASSERT(data != nullptr, "AnimationState needs data");
    defaultMix = data->defaultMix;
    accumulated = data->setup;
}

AnimationState::~AnimationState() = default;

int AnimationState::AnimationIndex(std::string_view name, bool logMissing) const {
    const int i = data->FindAnimation(name);
    if (i < 0 && logMissing) Log::Warn("Animation not found: {}", name);
    return i;
}

// The index must already be checked by the caller. Entries sit behind unique_ptr, so the raw
// pointers in next, mixingFrom and toFree stay valid when the slot vector grows.
TrackEntry* AnimationState::NewEntry(int track, int animationIndex, bool loop) {
    uint32_t index;
    if (!freeEntries.empty()) {
        index = freeEntries.back();
        freeEntries.pop_back();
    } else {
        index = static_cast<uint32_t>(entries.size());
        entries.emplace_back();
        entries.back().entry = std::make_unique<TrackEntry>();
    }
    EntrySlot& slot = entries[index];
    slot.live = true;
    TrackEntry& e = *slot.entry;
    e = TrackEntry{};
    e.handle = {index, slot.generation};
    e.animationIndex = animationIndex;
    // Borrowed from data, which the state's shared_ptr keeps alive.
    e.animation = &data->animations[static_cast<size_t>(animationIndex)];
    e.track = track;
    e.loop = loop;
    return &e;
}

void AnimationState::FreeEntry(TrackEntry* e) {
    EntrySlot& slot = entries[e->handle.index];
    *slot.entry = TrackEntry{}; // drops callbacks and whatever they captured
    slot.live = false;
    // A new generation makes old handles to this slot fail in Find and Deliver. On wrap-around 0
    // is skipped, so no entry is given generation 0.
    if (++slot.generation == 0) slot.generation = 1;
    // The index is worked out from the slot's address because the reset above has already wiped
    // e->handle.
    freeEntries.push_back(static_cast<uint32_t>(&slot - entries.data()));
}

// An ended entry is hidden here at once, although its slot stays live until its End notice has
// been delivered.
TrackEntry* AnimationState::Find(TrackEntryHandle h) const {
    if (!h || h.index >= entries.size()) return nullptr;
    const EntrySlot& slot = entries[h.index];
    if (!slot.live || slot.generation != h.generation || slot.entry->ended) return nullptr;
    return slot.entry.get();
}

TrackEntry* AnimationState::Current(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= tracks.size()) return nullptr;
    return tracks[static_cast<size_t>(track)].current;
}

// Needs a non-negative track. Growing the vector invalidates Track references taken earlier.
AnimationState::Track& AnimationState::TrackAt(int track) {
    if (static_cast<size_t>(track) >= tracks.size()) tracks.resize(static_cast<size_t>(track) + 1);
    return tracks[static_cast<size_t>(track)];
}

// Looks at the overrides first, then the data's mixes, then the default. Pairs are directional:
// walk to run and run to walk are separate.
float AnimationState::MixFor(int from, int to) const {
    for (const MixData& m : mixes)
        if (m.from == from && m.to == to) return m.duration;
    for (const MixData& m : data->mixes)
        if (m.from == from && m.to == to) return m.duration;
    return defaultMix;
}

bool AnimationState::SetMix(std::string_view from, std::string_view to, float seconds) {
    const int a = AnimationIndex(from, true);
    const int b = AnimationIndex(to, true);
    if (a < 0 || b < 0) return false;
    // Negative and non-finite times become 0, which MakeCurrent treats as a cut without a fade.
    seconds = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    for (MixData& m : mixes)
        if (m.from == a && m.to == b) {
            m.duration = seconds;
            return true;
        }
    mixes.push_back({a, b, seconds});
    return true;
}

void AnimationState::EndEntry(TrackEntry* e) {
    // The flag lets an entry into toFree only once; a second time would put its slot on the free
    // list twice and hand it to two entries.
    if (e->ended) return;
    e->ended = true;
    e->current = false;
    Enqueue(TrackEventType::End, *e);
    toFree.push_back(e);
}

// Ends from and everything it is still fading from, newest first. The caller must drop its own
// pointer to from, as it will be recycled.
void AnimationState::EndChain(TrackEntry* from) {
    while (from) {
        TrackEntry* older = from->mixingFrom;
        from->mixingFrom = nullptr;
        EndEntry(from);
        from = older;
    }
}

void AnimationState::ClearQueue(TrackEntry* e) {
    TrackEntry* n = e->next;
    e->next = nullptr;
    while (n) {
        TrackEntry* after = n->next;
        n->next = nullptr;
        n->ended = true; // never started: no events
        toFree.push_back(n);
        n = after;
    }
}

// Notices are queued in the order Interrupt, any End, Start. The entry's mixDuration must be set
// before the call, because it decides between a fade and a cut.
void AnimationState::MakeCurrent(int track, TrackEntry* entry, TrackEntry* previous) {
    Track& t = TrackAt(track);
    if (previous) {
        previous->current = false;
        Enqueue(TrackEventType::Interrupt, *previous);
        if (entry->mixDuration > 0.0f) {
            entry->mixingFrom = previous;
            entry->mixTime = 0.0f;
            int depth = 1;
            // Counts the fading entries behind the new one. With three of them already linked and
            // a fourth behind, depth reaches 4 at the third and the fourth onwards is ended,
            // leaving four entries in the blend including the new one.
            for (TrackEntry* f = previous; f->mixingFrom; f = f->mixingFrom)
                if (++depth >= MAX_MIX_DEPTH) {
                    EndChain(f->mixingFrom);
                    f->mixingFrom = nullptr;
                    break;
                }
        } else {
            EndChain(previous);
        }
    }
    t.current = entry;
    entry->current = true;
    Enqueue(TrackEventType::Start, *entry);
}

TrackEntry* AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
    const int i = AnimationIndex(name, true);
    return i < 0 ? nullptr : SetAnimation(track, i, loop);
}

TrackEntry* AnimationState::SetAnimation(int track, int animationIndex, bool loop) {
    if (track < 0 || track >= MAX_TRACKS) {
        Log::Warn("{}: track {} out of range; animation not set", data->name, track);
        return nullptr;
    }
    if (animationIndex < 0 || static_cast<size_t>(animationIndex) >= data->animations.size()) return nullptr;
    Track& t = TrackAt(track);
    TrackEntry* previous = t.current;
    // Waiting entries hang from the entry being replaced, so they are dropped before it becomes a
    // fade source.
    if (previous) ClearQueue(previous);
    TrackEntry* e = NewEntry(track, animationIndex, loop);
    e->mixDuration = previous ? MixFor(previous->animationIndex, animationIndex) : 0.0f;
    const TrackEntryHandle h = e->handle;
    MakeCurrent(track, e, previous);
    Drain();
    // Drain may run callbacks that replace this entry, so it is looked up again by handle and the
    // result can be null even though the animation was started.
    return Find(h);
}

TrackEntry* AnimationState::AddAnimation(int track, std::string_view name, bool loop, float delay) {
    const int i = AnimationIndex(name, true);
    return i < 0 ? nullptr : AddAnimation(track, i, loop, delay);
}

TrackEntry* AnimationState::AddAnimation(int track, int animationIndex, bool loop, float delay) {
    if (track < 0 || track >= MAX_TRACKS) {
        Log::Warn("{}: track {} out of range; animation not queued", data->name, track);
        return nullptr;
    }
    if (animationIndex < 0 || static_cast<size_t>(animationIndex) >= data->animations.size()) return nullptr;
    if (!std::isfinite(delay)) delay = 0.0f;
    Track& t = TrackAt(track);
    TrackEntry* last = t.current;
    while (last && last->next) last = last->next;
    TrackEntry* e = NewEntry(track, animationIndex, loop);
    const TrackEntryHandle h = e->handle;
    if (!last) {
        MakeCurrent(track, e, nullptr);
        // Must follow MakeCurrent: SetDelay only sets negative track time once the entry is
        // current. Start is therefore queued right away, not after the delay.
        e->SetDelay(delay);
    } else {
        e->mixDuration = MixFor(last->animationIndex, animationIndex);
        // With a previous duration of 1, a mix of 0.2 and delay 0, the switch comes at 0.8 so the
        // fade ends with the animation; delay -0.1 makes it 0.7. For a looping predecessor this
        // counts from its first pass.
        e->delay = delay > 0.0f ? delay : std::max(0.0f, last->Duration() - e->mixDuration + delay);
        last->next = e;
    }
    Drain();
    return Find(h);
}

void AnimationState::ClearTrack(int track) {
    if (track < 0 || static_cast<size_t>(track) >= tracks.size()) return;
    Track& t = tracks[static_cast<size_t>(track)];
    TrackEntry* cur = t.current;
    if (!cur) return;
    ClearQueue(cur);
    // Cleared before Drain, so an End callback finds the track empty and may start something new
    // on it. No Interrupt is raised on this path.
    t.current = nullptr;
    EndChain(cur);
    Drain();
}

void AnimationState::ClearTracks() {
    for (size_t i = 0; i < tracks.size(); ++i) ClearTrack(static_cast<int>(i));
}

AnimationState::ListenerId AnimationState::Listen(TrackEventType type, TrackEntryCallback callback) {
    Listener l;
    l.id = nextListener++;
    l.type = type;
    l.callback = std::move(callback);
    listeners.push_back(std::move(l));
    return listeners.back().id;
}

AnimationState::ListenerId AnimationState::ListenEvents(TrackEventCallback callback) {
    Listener l;
    l.id = nextListener++;
    l.type = TrackEventType::Event;
    l.eventCallback = std::move(callback);
    listeners.push_back(std::move(l));
    return listeners.back().id;
}

void AnimationState::Unlisten(ListenerId id) {
    for (size_t i = 0; i < listeners.size(); ++i)
        if (listeners[i].id == id) {
            // Erasing here would shift the indices Deliver is using. Ids start at 1, so 0 marks
            // the listener for removal at the end of Drain.
            if (draining) { // the list is being walked; compacted after delivery
                listeners[i].callback = nullptr;
                listeners[i].eventCallback = nullptr;
                listeners[i].id = 0;
            } else {
                listeners.erase(listeners.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return;
        }
}

void AnimationState::UpdateEntry(TrackEntry& e, float dt, bool currentEntry) {
    e.trackTime += dt * e.timeScale;
    // A fading entry keeps moving but raises no further Event or Complete notices. eventTime marks
    // how far notices have been raised.
    if (!currentEntry || e.trackTime < 0.0f || e.trackTime <= e.eventTime) return;
    const Animation& anim = *e.animation;
    const float dur = anim.duration;
    const float now = e.trackTime;
    if (dur <= 0.0f) {
        // a zero-length animation completes on its first step, and each step while it loops
        if (e.completions == 0) {
            eventScratch.clear();
            anim.CollectEvents(-1.0f, 0.0f, eventScratch);
            for (int k : eventScratch) Enqueue(TrackEventType::Event, e, k);
        }
        if (e.completions == 0 || e.loop) {
            ++e.completions;
            Enqueue(TrackEventType::Complete, e);
        }
        e.eventTime = now;
        return;
    }
    if (!e.loop) {
        // eventTime ends up at or past dur in the step that completes, so later steps skip this
        // block and Complete is raised once.
        if (e.eventTime < dur) {
            eventScratch.clear();
            anim.CollectEvents(e.eventTime, std::min(now, dur), eventScratch);
            for (int k : eventScratch) Enqueue(TrackEventType::Event, e, k);
            if (now >= dur) {
                e.completions = 1;
                Enqueue(TrackEventType::Complete, e);
            }
        }
        e.eventTime = now;
        return;
    }
    float from = e.eventTime;
    // Each pass covers one loop. With dur 1, eventTime 0.75 and now 2.5, the windows are (0.75,
    // 1], (-1, 1] and (-1, 0.5] in loop time, with a Complete after each of the first two.
    for (int guard = 0; guard < MAX_LOOPS_PER_STEP; ++guard) {
        const float loopIndex = std::floor(std::max(from, 0.0f) / dur);
        const float loopStart = loopIndex * dur;
        const float loopEnd = loopStart + dur;
        // at a loop's very start its keys at 0 are still due
        const float lower = from <= loopStart ? -1.0f : from - loopStart;
        eventScratch.clear();
        anim.CollectEvents(lower, std::min(now, loopEnd) - loopStart, eventScratch);
        for (int k : eventScratch) Enqueue(TrackEventType::Event, e, k);
        if (now < loopEnd) break;
        ++e.completions;
        Enqueue(TrackEventType::Complete, e);
        // A step landing exactly on a loop's end completes it but leaves the next loop's keys at 0
        // for the following step.
        if (now <= loopEnd) break;
        from = loopEnd;
    }
    // Set to now even if the loop limit stopped the walk, so skipped passes are not raised later.
    e.eventTime = now;
}

void AnimationState::UpdateMix(TrackEntry& to, float dt) {
    TrackEntry* from = to.mixingFrom;
    if (!from) return;
    UpdateEntry(*from, dt, false);
    // The older entry may itself be fading in, so its own fade moves on as well. Fades use dt
    // without the entry's timeScale, so slowing an entry does not stretch its fade.
    UpdateMix(*from, dt);
    to.mixTime += dt;
    if (to.mixTime >= to.mixDuration) {
        to.mixingFrom = nullptr;
        EndChain(from);
    }
}

void AnimationState::Update(float dt) {
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    dt *= timeScale;
    for (size_t i = 0; i < tracks.size(); ++i) {
        TrackEntry* e = tracks[i].current;
        if (!e) continue;
        // Runs before the switch is tested, so the old entry's last events are queued ahead of its
        // Interrupt.
        UpdateEntry(*e, dt, true);
        if (TrackEntry* n = e->next; n && e->trackTime >= n->delay) {
            // carry the time past the switch over, so queued timing does not drift
            const float over = e->timeScale > 0.0f ? (e->trackTime - n->delay) / e->timeScale : 0.0f;
            e->next = nullptr;
            MakeCurrent(static_cast<int>(i), n, e);
            n->trackTime = 0.0f;
            UpdateEntry(*n, over, true);
            e = n;
        } else {
            UpdateMix(*e, dt);
        }
    }
    Drain();
}

void AnimationState::Drain() {
    // A callback that changes a track ends up here again and returns at once; the outer loop
    // rereads the queue's size and delivers what was added.
    if (draining) return;
    draining = true;
    for (size_t i = 0; i < queue.size(); ++i) {
        // Copied because a callback can grow the queue and move its elements.
        const Queued q = queue[i];
        Deliver(q);
    }
    queue.clear();
    draining = false;
    // Waits until the whole queue is delivered, since queued notices still refer to these entries.
    for (TrackEntry* e : toFree) FreeEntry(e);
    toFree.clear();
    std::erase_if(listeners, [](const Listener& l) { return l.id == 0; });
}

void AnimationState::Deliver(const Queued& q) {
    if (q.entry.index >= entries.size()) return;
    EntrySlot& slot = entries[q.entry.index];
    if (!slot.live || slot.generation != q.entry.generation) return;
    // Refers to the heap object, not the slot, so it stays valid if a callback creates entries and
    // the slot vector moves.
    TrackEntry& e = *slot.entry;
    // callbacks are copied before the call: a callback may replace or remove itself
    if (q.type == TrackEventType::Event) {
        const EventKey& key = e.animation->events[static_cast<size_t>(q.eventKey)];
        const EventData& ed = data->events[static_cast<size_t>(key.event)];
        const SkeletonEvent ev{ed.name, key.intValue, key.floatValue, key.stringValue, key.time};
        if (TrackEventCallback cb = e.onEvent) cb(e, ev);
        // The count is fixed beforehand, so a listener added by a callback first hears the next
        // notice.
        const size_t n = listeners.size();
        for (size_t i = 0; i < n; ++i)
            if (listeners[i].type == TrackEventType::Event && listeners[i].eventCallback) {
                TrackEventCallback cb = listeners[i].eventCallback;
                cb(e, ev);
            }
        return;
    }
    TrackEntryCallback own;
    switch (q.type) {
    case TrackEventType::Start: own = e.onStart; break;
    case TrackEventType::Interrupt: own = e.onInterrupt; break;
    case TrackEventType::End: own = e.onEnd; break;
    case TrackEventType::Complete: own = e.onComplete; break;
    case TrackEventType::Event: break;
    }
    if (own) own(e);
    const size_t n = listeners.size();
    for (size_t i = 0; i < n; ++i)
        if (listeners[i].type == q.type && listeners[i].callback) {
            TrackEntryCallback cb = listeners[i].callback;
            cb(e);
        }
}

// Returns a reference into poseScratch: depth d uses element 2d for the entry's own pose and 2d +
// 1 for the blend. The vector must be large enough beforehand, because growing it during the
// recursion would break the references held here.
const Pose& AnimationState::PoseEntry(const TrackEntry& e, const Pose& base, size_t depth) {
    Pose& to = poseScratch[2 * depth];
    to = base;
    e.animation->Sample(data->setup, e.AnimationTime(), to);
    if (!e.mixingFrom || e.mixDuration <= 0.0f || e.mixTime >= e.mixDuration) return to;
    // Both sides start from the same base, so on a higher track a property keyed by one side fades
    // to or from what the lower tracks produced.
    const Pose& from = PoseEntry(*e.mixingFrom, base, depth + 1);
    Pose& out = poseScratch[2 * depth + 1];
    // The weight belongs to the newer entry: 0.1 s into a 0.4 s mix gives 0.25 new and 0.75 old.
    LerpPose(from, to, e.mixTime / e.mixDuration, out);
    return out;
}

void AnimationState::ApplyDiscreteChain(const TrackEntry& e, Skeleton& skeleton) const {
    // Oldest first, so the newer entry wins where both key a slot. These changes switch at once
    // and do not wait for the fade.
    if (e.mixingFrom) ApplyDiscreteChain(*e.mixingFrom, skeleton);
    e.animation->ApplyDiscrete(skeleton, e.AnimationTime());
}

void AnimationState::Apply(Skeleton& skeleton) {
    FIGURA_ASSERT(&skeleton.Data() == data.get(), "AnimationState applied to a skeleton of other data");
    // Bone and slot indices come from this state's data, so a skeleton built from other data is
    // left untouched.
    if (&skeleton.Data() != data.get()) return;
    size_t depth = 1;
    for (const Track& t : tracks) {
        size_t d = 0;
        for (const TrackEntry* e = t.current; e; e = e->mixingFrom) ++d;
        depth = std::max(depth, d);
    }
    if (poseScratch.size() < 2 * depth) poseScratch.resize(2 * depth);
    accumulated = data->setup;
    // Tracks run in ascending order, each starting from the result so far, which is what lets
    // higher tracks override lower ones.
    for (const Track& t : tracks)
        if (t.current) accumulated = PoseEntry(*t.current, accumulated, 0);
    // ApplyDiscrete writes nothing for a slot without a reached key, so without this reset an
    // attachment from an earlier frame would stay.
    skeleton.SetSlotsToSetupPose();
    skeleton.ApplyPose(accumulated);
    for (const Track& t : tracks)
        if (t.current) ApplyDiscreteChain(*t.current, skeleton);
}

} // namespace figura::engine
