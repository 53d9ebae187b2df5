#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>

// Sequences: each step sits on the sequence's timeline at a start time; a move of the playhead from the
// cursor to a new time brings every step it crosses to its clamped local position, in start order when
// moving forward and in reverse order when moving back (yoyo), and fires the callbacks it passes. A new
// restart cycle rewinds the steps (latest first, so the earliest start values win) and fires callbacks at
// time 0 again; a yoyo turn continues from where the playhead is, so nothing fires twice at the turn.

namespace figura::engine {

using tween_detail::Cold;
using tween_detail::Entry;
using tween_detail::NONE;

bool TweenSystem::AddEntry(uint32_t seq, float at, uint32_t child, std::function<void()> fn, bool join) {
    Tween& s = tweens[seq];
    if (s.kind != Kind::Sequence) {
        Log::Warn("tween: Append/Join/Insert on a tween that is not a sequence; ignored");
        return false;
    }
    if (s.killed || s.startFired || s.position > 0.0f) {
        Log::Warn("tween: a sequence that has started (or was killed) takes no new steps; ignored");
        return false;
    }
    if (!std::isfinite(at) || at < 0.0f) {
        Log::Warn("tween: sequence step time {} is not usable; 0 used", at);
        at = 0.0f;
    }
    Cold& c = s.C();
    const float start = join ? c.lastStart : at;
    Entry e;
    e.start = start;
    float length = 0.0f;
    if (child != NONE) {
        Tween& t = tweens[child];
        if (t.loops < 0) {
            Log::Warn("tween: endless loops inside a sequence play once");
            t.loops = 1;
        }
        t.nested = true;
        compactPending = true;
        t.parent = seq;
        t.playing = true;
        t.autoKill = false;
        length = t.FullDuration();
        e.child = child;
    } else {
        e.callback = std::move(fn);
    }
    auto& entries = tweens[seq].cold->entries;
    const auto pos =
        std::upper_bound(entries.begin(), entries.end(), start, [](float v, const Entry& x) { return v < x.start; });
    entries.insert(pos, std::move(e));
    Tween& sq = tweens[seq];
    sq.duration = std::max(sq.duration, start + length);
    sq.cold->lastStart = start;
    return true;
}

void TweenSystem::GotoSequence(uint32_t index, float position) {
    Tween* s = &tweens[index];
    if (position < s->delay && !s->startFired) {
        s->position = position;
        return;
    }
    if (!s->startFired) {
        s->started = true;
        s->startFired = true;
        if (!Fire(index, &Cold::onStart)) return;
        s = &tweens[index];
    }
    // moving back across cycles only happens when an outer sequence rewinds us: start over
    const float played = std::max(position - s->delay, 0.0f);
    const bool finished = s->loops >= 0 && position >= s->FullDuration();
    int cycle = 0;
    float local = 0.0f;
    if (s->duration <= 0.0f) {
        cycle = finished ? std::max(s->loops - 1, 0) : 0;
    } else if (finished) {
        cycle = std::max(s->loops - 1, 0);
        local = s->duration;
    } else {
        cycle = static_cast<int>(std::floor(played / s->duration));
        local = played - static_cast<float>(cycle) * s->duration;
    }
    if (cycle < s->loop) {
        Reset(index);
        s = &tweens[index];
        s->startFired = true;
    }
    s->position = position;
    const auto timeline = [](const Tween& q, int c, float l) {
        const float frac = q.duration > 0.0f ? l / q.duration : 1.0f;
        const bool backward = q.loopType == LoopType::Yoyo && (c % 2) == 1;
        return EasedProgress(q, backward ? 1.0f - frac : frac) * q.duration;
    };
    while (s->loop < cycle) {
        if (!MoveTimeline(index, timeline(*s, s->loop, s->duration))) return;
        s = &tweens[index];
        ++s->loop;
        if (s->loopType == LoopType::Restart) {
            auto& entries = s->cold->entries;
            for (size_t k = entries.size(); k-- > 0;)
                if (entries[k].child != NONE) Reset(entries[k].child);
            s = &tweens[index];
            if (s->killed) return;
            s->cold->cursor = -1.0f;
        }
    }
    if (!MoveTimeline(index, timeline(*s, cycle, local))) return;
    if (!Fire(index, &Cold::onUpdate)) return;
    s = &tweens[index];
    if (!finished) {
        s->complete = false;
        return;
    }
    if (s->complete) return;
    s->complete = true;
    if (!Fire(index, &Cold::onComplete)) return;
    s = &tweens[index];
    if (s->parent == NONE && s->autoKill && s->complete) KillNow(index, false, true);
}

bool TweenSystem::MoveTimeline(uint32_t index, float to) {
    Cold& c = *tweens[index].cold; // stable: owned through a unique_ptr, freed only after the frame
    const float from = c.cursor;
    if (to == from) return !tweens[index].killed;
    const bool forward = to > from;
    // index-based: entries never change once the sequence has started
    const size_t n = c.entries.size();
    for (size_t j = 0; j < n; ++j) {
        const Entry& e = c.entries[forward ? j : n - 1 - j];
        if (e.child == NONE) {
            const bool crossed = forward ? (from < e.start && e.start <= to) : (to <= e.start && e.start < from);
            if (crossed && e.callback) {
                const std::function<void()> fn = e.callback;
                fn();
                if (tweens[index].killed) return false;
            }
            continue;
        }
        if (forward ? to < e.start : from <= e.start) continue; // not reached
        Tween& child = tweens[e.child];
        const float local = std::clamp(to - e.start, 0.0f, child.FullDuration());
        if (child.position == local && child.startFired) continue;
        Goto(e.child, local);
        if (tweens[index].killed) return false;
    }
    c.cursor = to;
    return true;
}

} // namespace figura::engine
