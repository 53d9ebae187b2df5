#pragma once

#include <string_view>
#include <vector>

namespace figura {

/// What the target shape knows about a drop on a multi-character level, gathered before anything changes.
struct MultiDropInput {
    /// The drop is at least the desired win percentage close to its settle point.
    bool closeEnough = false;
    /// Contacts of the silhouette's edge colliders.
    int edgeContacts = 0;
    /// Characters already placed, characters the level needs placed, characters of the level.
    int placed = 0;
    int needed = 0;
    int characters = 0;
    int levelId = 0;
    bool adsVariant = false;
    /// The level is one of the target shape's excludedLevelIDs.
    bool excludedLevel = false;
    /// The dropped character touches another character.
    bool hitting = false;
    /// One of the dropped character's sensors touches another character's.
    bool sensorHitting = false;
    /// The first entry of the inside list still refers to a live object.
    bool firstEntryAlive = false;
    /// The inside list in order: true where the entry is the dropped character.
    std::vector<bool> inside;
};

enum class MultiDropAction {
    Reject,                ///< the dropped character goes back home (a wrong drop)
    Accept,                ///< close, then the pose feedback of a correct drop
    AcceptHeld,            ///< Accept with judging off until the character has settled
    MarkClose,             ///< close, nothing else
    RemoveSelf,            ///< the dropped character leaves the inside list
    RemoveSecondEntry,     ///< the inside list's second entry leaves it
    SendFirstHome,         ///< the inside list's first entry is sent home
    SendAllHome,           ///< every inside entry is sent home
    SendLastCharacterHome, ///< the level's last character is sent home
    EffectOnFirstSensor,   ///< the collide effect at the dropped character's first sensor
    EffectOnHittingSensor, ///< the collide effect at the sensor that touches another character
    EffectOnHolder,        ///< the collide effect at the dropped character's holder
    SetHitting,
    ClearHitting,
    Log, ///< an info line, `text`
};

struct MultiDropStep {
    MultiDropAction action;
    std::string_view text;
    bool operator==(const MultiDropStep&) const = default;
};

struct MultiDropDecision {
    /// The rules that fired, in order (a wrong drop with three characters may fire two).
    std::vector<std::string_view> rules;
    std::vector<MultiDropStep> steps;
};

/// The multi-character drop table: which rule a drop meets and what happens, in order. No side effects; the
/// target shape gathers the input, calls this and applies the steps.
MultiDropDecision DecideMultiDrop(const MultiDropInput& in);

} // namespace figura
