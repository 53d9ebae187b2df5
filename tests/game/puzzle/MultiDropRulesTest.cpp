/*
 * Checks DecideMultiDrop, which turns a plain description of a drop into the names of the rules
 * that applied and an ordered list of steps. No scene is involved: Drop builds an input from the
 * counts that matter, With changes single flags on it, and S and Info write the expected steps.
 * Rows holds one example per rule for the table test. The two tests after it cover what a single
 * row does not show: two rules applying to one drop, and a rule that applies without giving any
 * step.
 */
#include "game/puzzle/MultiDropRules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace figura::test {
namespace {

using A = MultiDropAction;

// The rule text is compared with the last name in the decision, so it must match the name used by
// DecideMultiDrop to the letter.
struct Row {
    std::string rule;
    MultiDropInput in;
    std::vector<MultiDropStep> steps;
};

// Sets needed and characters to the same number and leaves the remaining flags as MultiDropInput
// starts them. firstEntryAlive is derived from in.inside after the move, since the moved-from
// parameter can no longer be relied on.
MultiDropInput Drop(bool close, int edge, int placed, std::vector<bool> inside, int characters = 2) {
    MultiDropInput in;
    in.closeEnough = close;
    in.edgeContacts = edge;
    in.placed = placed;
    in.needed = characters;
    in.characters = characters;
    in.levelId = 20;
    in.inside = std::move(inside);
    in.firstEntryAlive = !in.inside.empty();
    return in;
}

// Takes the input by value and returns the changed copy, so a row can adjust flags within one
// expression.
template <class F> MultiDropInput With(MultiDropInput in, F f) {
    f(in);
    return in;
}

MultiDropStep S(A a) { return {a, {}}; }
// Every caller passes a string literal, which lives as long as the static table that keeps the
// step.
MultiDropStep Info(std::string_view text) { return {A::Log, text}; }

// inside lists: true marks the dropped character
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"wrong, two inside, edge free",
         With(Drop(false, 0, 0, {false, true}, 3), [](auto& in) { in.hitting = true; }),
         {S(A::Reject), S(A::RemoveSecondEntry), Info("Lose1"), Info("Lose1-3-char"), S(A::EffectOnFirstSensor),
          S(A::SendFirstHome)}},
        {"wrong, two inside, edge touched, none placed",
         Drop(false, 1, 0, {false, true}),
         {S(A::Reject), S(A::RemoveSelf), S(A::SendFirstHome)}},
        {"wrong, one inside, edge touched, at most one placed",
         Drop(false, 2, 1, {true}),
         {S(A::Reject), S(A::RemoveSelf)}},
        {"wrong, one inside, edge free, one placed",
         Drop(false, 0, 1, {true}),
         {Info("1 object is correct inside the shape and another is colliding with it"), Info("spawn effect on char"),
          S(A::EffectOnHolder), S(A::ClearHitting), S(A::Reject), S(A::RemoveSelf)}},
        {"wrong, fewer than three characters: nothing more", Drop(false, 1, 1, {}), {}},
        {"wrong, three characters, edge touched, two placed",
         Drop(false, 1, 2, {true}, 3),
         {S(A::Reject), S(A::RemoveSelf)}},
        {"wrong, three inside, edge free",
         With(Drop(false, 0, 0, {false, false, true}, 3), [](auto& in) { in.hitting = true; }),
         {Info("hey 2"), S(A::EffectOnFirstSensor), S(A::Reject), S(A::SendAllHome)}},
        {"wrong, three inside, edge touched",
         Drop(false, 1, 1, {false, true, false}, 3),
         {Info("hey 2"), S(A::Reject), S(A::SendAllHome)}},
        {"close, level 63 variant, two inside, touching",
         With(Drop(true, 0, 0, {false, true}),
              [](auto& in) {
                  // Without these four settings the input equals the "close, two inside, edge
                  // free" row, which sends just the first entry home instead of everyone.
                  in.levelId = 63;
                  in.adsVariant = true;
                  in.hitting = true;
                  in.sensorHitting = true;
              }),
         {S(A::MarkClose), S(A::EffectOnHittingSensor), S(A::Reject), S(A::SendAllHome)}},
        {"close, two inside, edge touched",
         Drop(true, 1, 0, {true, false}),
         {S(A::Reject), S(A::RemoveSecondEntry), S(A::SendFirstHome)}},
        {"close, two inside, edge free",
         Drop(true, 0, 0, {false, true}),
         {S(A::SetHitting), S(A::EffectOnFirstSensor), S(A::Reject), S(A::RemoveSecondEntry), S(A::SendFirstHome)}},
        {"close, one inside, edge free, one placed", Drop(true, 0, 1, {true}), {S(A::AcceptHeld), S(A::RemoveSelf)}},
        {"close, one inside, edge touched", Drop(true, 1, 0, {true}), {S(A::Accept), S(A::RemoveSelf)}},
        {"close, one inside, edge free, none placed", Drop(true, 0, 0, {true}), {S(A::Accept), S(A::RemoveSelf)}},
        {"close, none inside, edge free", Drop(true, 0, 1, {}), {S(A::Accept)}},
        {"close, fewer than three characters: nothing more", Drop(true, 1, 1, {}), {}},
        {"close, three characters, edge free, two placed", Drop(true, 0, 2, {false, false, true}, 3), {S(A::Accept)}},
        {"close, three characters, two inside, edge free",
         With(Drop(true, 0, 0, {false, true}, 3),
              [](auto& in) {
                  // The counts are those of the two-character row with two inside and a free edge.
                  // With three characters and these flags, everyone goes home.
                  in.excludedLevel = true;
                  in.hitting = true;
              }),
         {S(A::MarkClose), Info("hey 2"), S(A::EffectOnFirstSensor), S(A::Reject), S(A::SendAllHome)}},
        {"close, three characters, edge free",
         With(Drop(true, 0, 1, {true, false, false}, 3), [](auto& in) { in.hitting = true; }),
         {S(A::MarkClose), Info("hey 1"), S(A::SendAllHome)}},
        {"close, three inside, edge touched",
         Drop(true, 1, 1, {false, false, true}, 3),
         {S(A::MarkClose), Info("hey 2"), S(A::SendLastCharacterHome), S(A::SendAllHome)}},
    };
    return rows;
}

// Only the last rule name is compared, because a decision can list several. The ASSERT guards
// back(), which is undefined on an empty vector. Rows with no steps still have to name their rule,
// which tells "nothing more" apart from no match.
TEST(MultiDropRules, EveryRuleOfTheTableGivesItsStepsInOrder) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.rule);
        const MultiDropDecision d = DecideMultiDrop(row.in);
        ASSERT_FALSE(d.rules.empty());
        EXPECT_EQ(d.rules.back(), row.rule);
        EXPECT_EQ(d.steps, row.steps);
    }
}

TEST(MultiDropRules, AWrongDropWithTwoPlacedOfThreeAlsoSendsEveryoneHome) {
    // the two-placed rule removes the dropped character, then the three-inside rule still runs on the rest
    MultiDropInput in = Drop(false, 1, 2, {false, true, false, false}, 3);
    // Of the four entries, RemoveSelf takes out the one marked true and leaves three, which is
    // what the second rule needs. Reject therefore appears twice. In the table row for the first
    // rule the list is {true}, nothing remains, and the decision stops there.
    const MultiDropDecision d = DecideMultiDrop(in);
    EXPECT_EQ(d.rules, (std::vector<std::string_view>{"wrong, three characters, edge touched, two placed",
                                                      "wrong, three inside, edge touched"}));
    EXPECT_EQ(d.steps, (std::vector<MultiDropStep>{S(A::Reject), S(A::RemoveSelf), Info("hey 2"), S(A::Reject),
                                                   S(A::SendAllHome)}));
}

TEST(MultiDropRules, ACloseDropWhileAnotherIsAloneInsideChangesNothing) {
    // The counts match the table row with {true}, which accepts and removes the dropped character.
    // Here the single entry is false, so it belongs to another character and the same rule yields
    // no step.
    const MultiDropDecision d = DecideMultiDrop(Drop(true, 0, 0, {false}));
    EXPECT_EQ(d.rules.back(), "close, one inside, edge free, none placed");
    EXPECT_TRUE(d.steps.empty());
}

} // namespace
} // namespace figura::test
