/*
 * Works out a multi-character drop on a private copy of the input. DecideMultiDrop fills a Decider
 * and runs Close or Wrong, depending on closeEnough. Both test their cases from top to bottom, and
 * a case that returns hides the ones below it, so their order is part of the rules. A step that
 * shortens the inside list is recorded and also applied to the copy, so later counts see the list
 * as it will then be. A rule name can be recorded with no steps after it.
 */
#include "game/puzzle/MultiDropRules.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace figura {

namespace {

using A = MultiDropAction;

/// The decision with the inside list as it will be once the steps so far have run.
struct Decider {
    MultiDropInput in;
    MultiDropDecision out;

    [[nodiscard]] int N() const { return static_cast<int>(in.inside.size()); }
    // True when the dropped character is the last entry; false for an empty list.
    [[nodiscard]] bool IsLast() const { return !in.inside.empty() && in.inside.back(); }
    // Only views are stored, so the text must outlive the decision; the string literals used here
    // do.
    void Rule(std::string_view name) { out.rules.push_back(name); }
    void Do(A a, std::string_view text = {}) { out.steps.push_back({a, text}); }
    void Log(std::string_view text) { Do(A::Log, text); }
    // The step is recorded even when the list has no entry for the dropped character; the copy
    // then keeps its length.
    void RemoveSelf() {
        Do(A::RemoveSelf);
        if (auto it = std::find(in.inside.begin(), in.inside.end(), true); it != in.inside.end()) in.inside.erase(it);
    }
    void RemoveSecondEntry() {
        Do(A::RemoveSecondEntry);
        if (in.inside.size() > 1) in.inside.erase(in.inside.begin() + 1);
    }
    // Adds nothing unless the dropped character touches another and is still the last entry, so it
    // has to come before any step that removes that entry.
    void ContactReject() {
        if (in.hitting && IsLast()) {
            Do(A::EffectOnFirstSensor);
            Do(A::Reject);
        }
    }

    void Wrong();
    void Close();
};

void Decider::Wrong() {
    const int E = in.edgeContacts;
    const int placed = in.placed;
    if (E < 1 && N() == 2) {
        Rule("wrong, two inside, edge free");
        // With inside {false, true} the removal brings N() from 2 to 1, which lets the needed == 3
        // test below send the remaining character home. With {false, false} N() stays 2 and no
        // step is added.
        if (in.inside[1]) {
            Do(A::Reject);
            RemoveSecondEntry();
            Log("Lose1");
        }
        if (N() == 1 && in.needed == 3) {
            Log("Lose1-3-char");
            if (in.hitting) Do(A::EffectOnFirstSensor);
            Do(A::SendFirstHome);
        }
        return;
    }
    if (N() == 2 && E >= 1 && placed == 0) {
        Rule("wrong, two inside, edge touched, none placed");
        // Only the last index can match. RemoveSelf then shrinks N(), which also ends the loop.
        for (int i = 0; i < N(); ++i)
            if (i == N() - 1 && in.inside[static_cast<size_t>(i)]) {
                Do(A::Reject);
                RemoveSelf();
            }
        Do(A::SendFirstHome);
        return;
    }
    if (N() == 1 && E >= 1 && (placed == 0 || placed == 1)) {
        Rule("wrong, one inside, edge touched, at most one placed");
        Do(A::Reject);
        RemoveSelf();
        return;
    }
    if (N() == 1 && E < 1 && placed == 1) {
        Rule("wrong, one inside, edge free, one placed");
        Log("1 object is correct inside the shape and another is colliding with it");
        if (in.firstEntryAlive) {
            Log("spawn effect on char");
            Do(A::EffectOnHolder);
            Do(A::ClearHitting);
            in.hitting = false;
        }
        Do(A::Reject);
        RemoveSelf();
        return;
    }
    if (in.characters != 3) {
        Rule("wrong, fewer than three characters: nothing more");
        return;
    }
    // There is no return here, so a second rule can follow. With three entries, none of them the
    // dropped character, RemoveSelf leaves N() at 3 and the edge-touched case below fires too.
    if (E >= 1 && placed == 2) {
        Rule("wrong, three characters, edge touched, two placed");
        Do(A::Reject);
        RemoveSelf();
    }
    if (N() == 3 && E < 1) {
        Rule("wrong, three inside, edge free");
        // Three inside without contact between characters is left alone: the rule is named but no
        // step is added.
        if (!in.hitting) return;
        Log("hey 2");
        ContactReject();
        Do(A::SendAllHome);
        return;
    }
    if (N() == 3 && E >= 1) {
        Rule("wrong, three inside, edge touched");
        Log("hey 2");
        if (in.hitting) ContactReject();
        else Do(A::Reject);
        Do(A::SendAllHome);
    }
}

void Decider::Close() {
    const int E = in.edgeContacts;
    const int placed = in.placed;
    // Has to stand before the general two-inside, edge-free case, which would otherwise take this
    // drop and, with adsVariant set, end without steps.
    if (in.levelId == 63 && in.adsVariant && N() == 2 && E < 1 && in.hitting) {
        Rule("close, level 63 variant, two inside, touching");
        Do(A::MarkClose);
        if (in.sensorHitting) {
            Do(A::EffectOnHittingSensor);
            Do(A::Reject);
        }
        Do(A::SendAllHome);
        return;
    }
    if (N() == 2 && E >= 1) {
        Rule("close, two inside, edge touched");
        for (int i = 0; i < N(); ++i)
            if (in.inside[static_cast<size_t>(i)]) {
                Do(A::Reject);
                RemoveSecondEntry();
                break;
            }
        Do(A::SendFirstHome);
        return;
    }
    // For inside {false, true} the steps are SetHitting, EffectOnFirstSensor, Reject,
    // RemoveSecondEntry, SendFirstHome. IsLast is asked before the removal, while the dropped
    // character is still in the list. Excluded levels skip this case and go on to the ones below.
    if (!in.excludedLevel && N() == 2 && E < 1) {
        Rule("close, two inside, edge free");
        if (in.adsVariant) return;
        for (int i = 0; i < N(); ++i)
            if (in.inside[static_cast<size_t>(i)]) {
                Do(A::SetHitting);
                in.hitting = true;
                if (IsLast()) Do(A::EffectOnFirstSensor);
                Do(A::Reject);
                RemoveSecondEntry();
                break;
            }
        Do(A::SendFirstHome);
        return;
    }
    if (N() == 1 && placed == 1 && E < 1) {
        Rule("close, one inside, edge free, one placed");
        Do(A::AcceptHeld);
        RemoveSelf();
        return;
    }
    if (N() == 1 && E >= 1) {
        Rule("close, one inside, edge touched");
        Do(A::Accept);
        RemoveSelf();
        return;
    }
    if (N() == 1 && placed == 0 && E < 1) {
        Rule("close, one inside, edge free, none placed");
        // When the single entry is another character, the drop is neither accepted nor rejected.
        if (std::any_of(in.inside.begin(), in.inside.end(), [](bool self) { return !self; })) return;
        Do(A::Accept);
        RemoveSelf();
        return;
    }
    if (N() == 0 && E < 1) {
        Rule("close, none inside, edge free");
        Do(A::Accept);
        return;
    }
    if (in.characters != 3) {
        Rule("close, fewer than three characters: nothing more");
        return;
    }
    if (E < 1 && placed == 2) {
        Rule("close, three characters, edge free, two placed");
        Do(A::Accept);
        return;
    }
    // Reached only on excluded levels, since the earlier two-inside, edge-free case returns on all
    // others.
    if (E < 1 && N() == 2) {
        Rule("close, three characters, two inside, edge free");
        if (!in.hitting || placed != 0) return;
        Do(A::MarkClose);
        Log("hey 2");
        ContactReject();
        Do(A::SendAllHome);
        return;
    }
    if (E < 1) {
        Rule("close, three characters, edge free");
        if (N() != 3 || !in.hitting) return;
        Do(A::MarkClose);
        Log("hey 1");
        ContactReject();
        Do(A::SendAllHome);
        return;
    }
    if (E >= 1 && N() == 3) {
        Rule("close, three inside, edge touched");
        Do(A::MarkClose);
        Log("hey 2");
        if (in.hitting) ContactReject();
        else Do(A::SendLastCharacterHome);
        Do(A::SendAllHome);
    }
}

} // namespace

// When no case matches, both lists come back empty. The std::move is needed because returning a
// member of a local would otherwise copy it.
MultiDropDecision DecideMultiDrop(const MultiDropInput& in) {
    Decider d{in, {}};
    if (in.closeEnough) d.Close();
    else d.Wrong();
    return std::move(d.out);
}

} // namespace figura
