/*
 * Pins down what happens when a list is changed while it is being walked, and how a connection
 * handle ties an entry's lifetime to its own. The table test builds a fresh fixture for each case,
 * walks it twice and compares a log string: the first walk shows the immediate effect of a change,
 * the second the lasting one. The remaining tests cover nested walks, the moment a removed value
 * is destroyed, stale keys, handles that outlive the list, and a signal slot that disconnects
 * itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ReentrantList.h"
#include "platform/core/Signal.h"

using namespace pelomir::platform;

namespace {

// A list of named entries. When an entry runs it first does its case's action, then
// logs its name from its own closure: under ASan that proves the closure is still
// alive after the action removed it.
struct Named {
    ReentrantList<std::function<void()>> list;
    std::map<std::string, ListKey> keys;
    std::string log;
    std::function<void(Named&, const std::string&)> action;
    // Counts from 1 once a walk has started, so an action can restrict itself to the first walk.
    int walks = 0;

    // The closure captures this, so a Named must stay at one address after its first Add. The tag
    // lives on the heap, which lets ASan notice a read through a destroyed closure.
    void Add(const std::string& name, int order = 0) {
        keys[name] = list.Add(
            [this, name, tag = std::make_shared<std::string>(name)] {
                if (action) action(*this, name);
                log += *tag + " ";
            },
            order);
    }
    void Walk() {
        ++walks;
        list.Walk([](std::function<void()>& f) { f(); });
        log += "| ";
    }
};

struct RuleCase {
    const char* name;
    std::function<void(Named&, const std::string&)> action;
    const char* log;  // two walks of a, b, c
};

TEST(ReentrantList, RulesWhileWalking) {
    const RuleCase cases[] = {
        {"add", [](Named& n, const std::string& who) { if (who == "a" && n.walks == 1) n.Add("x"); },
         "a b c | a b c x | "},
        {"remove self", [](Named& n, const std::string& who) { if (who == "b") n.list.Remove(n.keys["b"]); },
         "a b c | a c | "},
        {"remove other", [](Named& n, const std::string& who) { if (who == "a") n.list.Remove(n.keys["c"]); },
         "a b | a b | "},
        {"remove later then add", [](Named& n, const std::string& who) {
             // The new entry goes behind c although b's place was vacated first, and it waits for
             // the next walk.
             if (who == "a" && n.walks == 1) { n.list.Remove(n.keys["b"]); n.Add("x"); }
         },
         "a c | a c x | "},
        {"remove earlier", [](Named& n, const std::string& who) { if (who == "c") n.list.Remove(n.keys["a"]); },
         "a b c | b c | "},
        {"add earlier", [](Named& n, const std::string& who) { if (who == "b" && n.walks == 1) n.Add("x", -1); },
         "a b c | x a b c | "},
        {"clear", [](Named& n, const std::string& who) { if (who == "b") n.list.Clear(); },
         "a b | | "},
        {"complete", [](Named& n, const std::string& who) {
             // Everyone present hears the end, then the list empties, all from inside a walk.
             if (who != "b" || n.walks != 1) return;
             // This inner walk reaches a, which has already run, b, which is still running, and c,
             // hence three "end" marks. After Clear, b still finishes and logs its name, but the
             // outer walk does not go on to c.
             n.list.Walk([&n](std::function<void()>&) { n.log += "end "; });
             n.list.Clear();
         },
         "a end end end b | | "},
        {"nested walk", [](Named& n, const std::string& who) {
             if (who != "a" || n.walks != 1) return;
             // With the count at 2 the guard above returns when the inner walk reaches a; at 1 the
             // action would start another walk without end.
             ++n.walks;  // the inner walk runs the entries without this action again
             n.log += "[ ";
             n.list.Walk([](std::function<void()>& f) { f(); });
             n.log += "] ";
             // The inner walk has already run c, so this removal shows up only in the outer walk,
             // which logs a and b.
             n.list.Remove(n.keys["c"]);
             --n.walks;
         },
         "[ a b c ] a b | a b | "},
    };
    for (const auto& c : cases) {
        Named n;
        for (const char* name : {"a", "b", "c"}) n.Add(name);
        n.action = c.action;
        n.Walk();
        n.Walk();
        EXPECT_EQ(n.log, c.log) << c.name;
    }
}

TEST(ReentrantList, NestedWalkDoesNotSeeAddsOfTheOuterOne) {
    ReentrantList<std::function<void()>> list;
    std::string log;
    int depth = 0;
    list.Add([&] {
        log += "a ";
        // Only the first call adds and walks. The inner call finds depth at 1 and just logs, which
        // ends the recursion.
        if (depth++ == 0) {
            list.Add([&] { log += "x "; });
            // This walk starts after x was added, yet passes over it because the outer walk is
            // still in progress.
            list.Walk([](auto& f) { f(); });
        }
    });
    list.Walk([](auto& f) { f(); });
    EXPECT_EQ(log, "a a ");
    // Two entries show that x was held back from the walks, not dropped.
    EXPECT_EQ(list.Size(), 2u);
}

TEST(ReentrantList, ValuesDieAfterTheOutermostWalkAndMayUseTheList) {
    struct Probe {
        std::string* log;
        ReentrantList<std::shared_ptr<Probe>>* list;
        Probe(std::string* l, ReentrantList<std::shared_ptr<Probe>>* li) : log(l), list(li) {}
        ~Probe() {
            *log += "dead ";
            list->Add(nullptr);  // a destructor that changes the list
        }
    };
    // The probe has to die before this scope ends: log is destroyed before list, and the probe's
    // destructor writes to both.
    ReentrantList<std::shared_ptr<Probe>> list;
    std::string log;
    ListKey key = list.Add(std::make_shared<Probe>(&log, &list));
    list.Walk([&](std::shared_ptr<Probe>& p) {
        if (!p) return;
        list.Remove(key);
        log += "removed ";
        // The entry is already removed here, but p must still refer to a live value. Destroying it
        // inside Remove would put "dead " ahead of "removed ".
        p->log->append("still-alive ");
    });
    EXPECT_EQ(log, "removed still-alive dead ");
    EXPECT_FALSE(list.Contains(key));
    EXPECT_EQ(list.Size(), 1u);  // the entry the destructor added
}

TEST(ReentrantList, FalseFromTheWalkRemovesAndKeysAreNotReused) {
    ReentrantList<int> list;
    ListKey one = list.Add(1);
    ListKey two = list.Add(2);
    list.Walk([](int& v) { return v != 1; });
    EXPECT_FALSE(list.Contains(one));
    EXPECT_TRUE(list.Contains(two));
    ListKey three = list.Add(3);  // takes the freed slot with a new generation
    // An equal slot means only the generation tells the two keys apart, so the old key must fail
    // instead of reaching the value 3.
    EXPECT_EQ(three.slot, one.slot);
    EXPECT_FALSE(list.Contains(one));
    EXPECT_FALSE(list.Remove(one));
    EXPECT_EQ(*list.Find(three), 3);
}

TEST(Connection, OwnsItsEntryAndMayOutliveTheList) {
    auto list = std::make_unique<ReentrantList<int>>();
    Connection a = list->Connect(1);
    {
        Connection b = list->Connect(2);
        EXPECT_EQ(list->Size(), 2u);
    }
    EXPECT_EQ(list->Size(), 1u);
    Connection moved = std::move(a);
    EXPECT_TRUE(moved.Connected());
    EXPECT_FALSE(a.Connected());
    moved = list->Connect(3);  // reassigning drops the old entry
    EXPECT_EQ(list->Size(), 1u);
    // Without Release the temporary handle would remove entry 4 at the end of this statement. With
    // it, entries 3 and 4 both remain.
    list->Connect(4).Release();
    EXPECT_EQ(list->Size(), 2u);
    list.reset();
    EXPECT_FALSE(moved.Connected());
    moved.Disconnect();  // the list is gone: nothing to do
}

TEST(Signal, SlotThatDisconnectsItselfKeepsRunningSafely) {
    Signal<int> signal;
    // The connection sits in shared storage because the closure needs to reach it, but it is
    // assigned only after Connect has returned.
    auto self = std::make_shared<Connection>();
    std::vector<std::string> seen;
    *self = signal.Connect([self, &seen, name = std::string("first slot, long enough to be on the heap")](int v) {
        self->Disconnect();
        seen.push_back(name + " " + std::to_string(v));  // the closure is still alive here
    });
    Connection other = signal.Connect([&](int v) { seen.push_back("second " + std::to_string(v)); });
    signal.Emit(1);
    signal.Emit(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"first slot, long enough to be on the heap 1", "second 1", "second 2"}));
    EXPECT_EQ(signal.Count(), 1u);
    self.reset();
}

}  // namespace
