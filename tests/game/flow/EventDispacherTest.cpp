/*
 * Checks that a Callback is an ordered chain of comparable handlers, and that EventDispacher keeps
 * such chains by event name in a static table for each argument list. The dispatcher tests
 * register handlers that write to a local log or counter, dispatch an event, and compare what was
 * recorded. Since the tables outlive a test, the fixture empties them after each one.
 */
#include "game/flow/EventDispacher.h"

#include "game/flow/EventName.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace figura;

namespace {

class EventDispacherTest : public ::testing::Test {
protected:
    // Handlers left behind would hold references to locals of a finished test. Each argument form
    // is cleared separately, so a test using a new form needs its own Clear here.
    void TearDown() override {
        EventDispacher<>::Clear();
        EventDispacher<int>::Clear();
        EventDispacher<int, std::string>::Clear();
    }
};

// Target for member function handlers. The log is borrowed and must outlive every dispatch that
// reaches the listener.
struct Listener {
    std::vector<std::string>* log;
    void OnTap() { log->push_back("member"); }
    void OnScore(int v) { log->push_back("score " + std::to_string(v)); }
};

// A plain function can't capture a log, so it goes through this global, which must point to a live
// vector before FreeHandler runs.
std::vector<std::string>* freeLog = nullptr;
void FreeHandler() { freeLog->push_back("free"); }

} // namespace

TEST(Callback, ChainRunsInOrderAndEmptyMeansNone) {
    std::vector<int> order;
    Callback<> none;
    EXPECT_FALSE(none);
    none(); // nothing
    // Wrapping an empty std::function must count as no handler, just like a default Callback.
    EXPECT_FALSE(Callback<>(std::function<void()>{}));
    Callback<> a = [&] { order.push_back(1); };
    Callback<> b = [&] { order.push_back(2); };
    Callback<> chain = a;
    chain += b;
    chain += a;
    chain();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
    // The chain is a, b, a. One removal takes a single occurrence and leaves two handlers; a
    // second leaves a chain equal to b alone.
    EXPECT_EQ(chain.Removed(a).Count(), 2u);
    EXPECT_EQ(chain.Removed(a).Removed(a), b);
    // The digits show the argument order: 3 and 4 give 34, while swapped arguments would give 43.
    Callback<int, int> two = [&](int x, int y) { order.push_back(x * 10 + y); };
    two(3, 4);
    EXPECT_EQ(order.back(), 34);
}

TEST_F(EventDispacherTest, AddTwiceRemoveOnceLeavesOneAndRemovingTheLastDeletesTheEntry) {
    std::vector<std::string> log;
    Listener l{&log};
    freeLog = &log;
    struct Case {
        const char* name;
        Callback<> first;  // added twice
        // For the member case this is a second Bind call, so removal works only if equality goes
        // by object and method rather than by Callback instance.
        Callback<> second; // an equal handler built again for the removal
    };
    Callback<> lambda = [&] { log.push_back("lambda"); };
    const Case cases[] = {
        {"lambda", lambda, lambda},
        {"member", Callback<>::Bind(&l, &Listener::OnTap), Callback<>::Bind(&l, &Listener::OnTap)},
        {"free function", &FreeHandler, &FreeHandler},
    };
    for (const Case& c : cases) {
        EventDispacher<>::AddListener(EventName::OnTap, c.first);
        EventDispacher<>::AddListener(EventName::OnTap, c.first);
        EXPECT_EQ(EventDispacher<>::ListenerCount(EventName::OnTap), 2u) << c.name;
        EventDispacher<>::RemoveListener(EventName::OnTap, c.second);
        EXPECT_EQ(EventDispacher<>::ListenerCount(EventName::OnTap), 1u) << c.name;
        log.clear();
        EventDispacher<>::Dispatch(EventName::OnTap);
        EXPECT_EQ(log.size(), 1u) << c.name;
        EventDispacher<>::RemoveListener(EventName::OnTap, c.second);
        // Removing the last handler must drop the entry itself, not leave an empty chain. It also
        // lets the next case start from nothing under the same event name.
        EXPECT_FALSE(EventDispacher<>::HasEntry(EventName::OnTap)) << c.name;
        EventDispacher<>::RemoveListener(EventName::OnTap, c.second); // absent: nothing
        EventDispacher<>::Dispatch(EventName::OnTap);
        // Still the one record from the earlier dispatch, so the second dispatch ran nothing.
        EXPECT_EQ(log.size(), 1u) << c.name;
    }
}

TEST_F(EventDispacherTest, RemoveTakesTheLastOccurrence) {
    std::vector<std::string> log;
    Callback<> a = [&] { log.push_back("a"); };
    Callback<> b = [&] { log.push_back("b"); };
    // Registers a, b, a, b. Dropping the last a leaves a, b, b, whereas dropping the first would
    // leave b, a, b.
    for (const Callback<>& h : {a, b, a, b}) EventDispacher<>::AddListener(EventName::DoWin, h);
    EventDispacher<>::RemoveListener(EventName::DoWin, a);
    EventDispacher<>::Dispatch(EventName::DoWin);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b"}));
    Callback<> stranger = [] {};
    EventDispacher<>::RemoveListener(EventName::DoWin, stranger);
    EXPECT_EQ(EventDispacher<>::ListenerCount(EventName::DoWin), 3u);
}

TEST_F(EventDispacherTest, EachArgumentFormHasItsOwnTable) {
    std::vector<std::string> log;
    Listener l{&log};
    EventDispacher<int>::AddListener(EventName::OnTap, Callback<int>::Bind(&l, &Listener::OnScore));
    EventDispacher<int, std::string>::AddListener(EventName::OnTap,
                                                  [&](int v, std::string s) { log.push_back(s + std::to_string(v)); });
    EventDispacher<>::Dispatch(EventName::OnTap);
    EXPECT_TRUE(log.empty());
    // Dispatching an event without listeners must not create an entry for it.
    EXPECT_FALSE(EventDispacher<>::HasEntry(EventName::OnTap));
    EventDispacher<int>::Dispatch(EventName::OnTap, 5);
    EventDispacher<int, std::string>::Dispatch(EventName::OnTap, 6, "x");
    EventDispacher<int>::Dispatch(EventName::OnEnemyAttack, 7); // other name: nothing
    EXPECT_EQ(log, (std::vector<std::string>{"score 5", "x6"}));
}

TEST_F(EventDispacherTest, ThrowingHandlerStopsTheChainAndReachesTheCaller) {
    int after = 0;
    EventDispacher<>::AddListener(EventName::OnTrapAttack, [] { throw std::runtime_error("boom"); });
    EventDispacher<>::AddListener(EventName::OnTrapAttack, [&] { ++after; });
    EXPECT_THROW(EventDispacher<>::Dispatch(EventName::OnTrapAttack), std::runtime_error);
    EXPECT_EQ(after, 0);
    // the lock was not left held
    EventDispacher<>::AddListener(EventName::OnTrapAttack, [&] { ++after; });
    // The handler that threw stays registered, so it counts along with the two counters.
    EXPECT_EQ(EventDispacher<>::ListenerCount(EventName::OnTrapAttack), 3u);
}

TEST_F(EventDispacherTest, HandlerMayChangeListenersDuringDispatch) {
    int runs = 0;
    Callback<> self;
    // The lambda captures self by reference, which is why self is declared first: when it runs,
    // the name refers to the finished Callback and can be used for removal. The first dispatch
    // sets runs to 1, removes the handler and adds a counter under OnMoveToHole. The second finds
    // no listener, and the OnMoveToHole dispatch brings runs to 2.
    self = [&] {
        ++runs;
        EventDispacher<>::RemoveListener(EventName::OnPassingHole, self);
        EventDispacher<>::AddListener(EventName::OnMoveToHole, [&] { ++runs; });
    };
    EventDispacher<>::AddListener(EventName::OnPassingHole, self);
    EventDispacher<>::Dispatch(EventName::OnPassingHole);
    EventDispacher<>::Dispatch(EventName::OnPassingHole);
    EXPECT_EQ(runs, 1);
    EventDispacher<>::Dispatch(EventName::OnMoveToHole);
    EXPECT_EQ(runs, 2);
}
