/*
 * Tests vk::Event: who hears a raise, in which order, and what happens when listeners join, leave,
 * die or raise again in the middle of one. Listeners mostly append to one shared list of strings,
 * which the tests compare with the expected sequence. Joins are made with an object and a method,
 * an owner and a lambda, or a lambda alone, which is then removed by its token.
 */
#include "platform/engine/event.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "support/test_support.hpp"

namespace {

// Shared by all tests of this file, so the fixture empties it before each one.
std::vector<std::string> g_heard;

class Listener : public vk::Component {
  public:
    std::string tag;
    void Hear(int v) { g_heard.push_back(tag + std::to_string(v)); }
};

class EventTest : public vktest::EngineTest {
  protected:
    EventTest() { g_heard.clear(); }
    Listener* Make(const std::string& tag) {
        auto* l = vk::CreateObject(tag)->AddComponent<Listener>();
        l->tag = tag;
        return l;
    }
    vk::Event<int> ev;
};

TEST_F(EventTest, ListenersRunInJoinOrderAndLeaveRemovesTheLastMatch) {
    auto* a = Make("a");
    auto* b = Make("b");
    ev.Join(a, &Listener::Hear);
    ev.Join(b, &Listener::Hear);
    ev.Join(a, &Listener::Hear);
    ev.Raise(1);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"a1", "b1", "a1"}));
    // The list was a, b, a. The search runs from the back, so a and b stay in that order and the
    // next raise gives a2, b2.
    ev.Leave(a, &Listener::Hear);  // the second "a" goes
    g_heard.clear();
    ev.Raise(2);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"a2", "b2"}));
    ev.Leave(b, &Listener::Hear);
    ev.Leave(b, &Listener::Hear);  // nothing left to match: no effect
    EXPECT_EQ(ev.Count(), 1u);
}

TEST_F(EventTest, RaiseWorksOnASnapshot) {
    auto* a = Make("a");
    auto* late = Make("late");
    // Declared before the first listener, which captures it by reference: the token it must leave
    // with is only known after the second Join.
    vk::ListenerToken second = 0;
    ev.Join([&](int) {
        g_heard.push_back("first");
        ev.Join(late, &Listener::Hear);  // joins for the next raise only
        ev.Leave(second);                // still heard in this raise
    });
    second = ev.Join([&](int) { g_heard.push_back("second"); });
    (void)a;
    ev.Raise(7);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"first", "second"}));
    g_heard.clear();
    // The first listener runs again here and joins late once more, but this raise hears only the
    // entry made during the raise of 7.
    ev.Raise(8);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"first", "late8"}));
}

TEST_F(EventTest, DestroyedOwnerIsNeverCalledEvenMidRaise) {
    auto* a = Make("a");
    auto* b = Make("b");
    // The lambda needs a reference that turns null by itself, because it runs again in the second
    // raise, when b's object is long gone.
    vk::Ref<vk::GameObject> gb = b->gameObject();
    ev.Join(a, [gb](int) { vk::DestroyImmediate(gb.get()); });
    ev.Join(b, &Listener::Hear);
    ev.Raise(1);
    EXPECT_TRUE(g_heard.empty());
    // Destroyed objects keep their memory until the frame ends, so this makes the second raise
    // meet an owner that is really freed.
    Frame();
    ev.Raise(2);  // the freed listener's entry is skipped, not touched
    EXPECT_TRUE(g_heard.empty());
}

TEST_F(EventTest, ARaiseFromInsideAListenerSeesItsOwnSnapshot) {
    int depth = 0;
    vk::ListenerToken late = 0;
    ev.Join([&](int v) {
        g_heard.push_back("outer" + std::to_string(v));
        // Only the outer value 1 nests; the inner raise passes 2, which ends the recursion.
        if (v == 1) {
            late = ev.Join([&](int w) { g_heard.push_back("late" + std::to_string(w)); });
            ++depth;
            ev.Raise(2);  // hears the listener that just joined
            --depth;
        }
    });
    ev.Join([&](int v) { g_heard.push_back("tail" + std::to_string(v)); });
    ev.Raise(1);
    // The outer raise kept its own list: no "late1", and its tail still ran after the inner one.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"outer1", "outer2", "tail2", "late2", "tail1"}));
    EXPECT_EQ(depth, 0);
}

TEST_F(EventTest, ARaiseHoldsNoListenerOnceItEnds) {
    auto held = std::make_shared<int>(0);
    // Once held is reset, the listener's own copies are the only owners left, so an expired watch
    // proves that neither the event nor its snapshot kept one.
    std::weak_ptr<int> watch = held;
    vk::ListenerToken token = 0;
    token = ev.Join([held, &token, this](int) { ev.Leave(token); });  // leaves while raised
    held.reset();
    ev.Raise(1);
    EXPECT_TRUE(watch.expired());  // the snapshot let go of it too
    ev.Raise(2);
    EXPECT_TRUE(ev.empty());
}

TEST_F(EventTest, PlainClassesAndTokensWork) {
    struct Plain {
        int sum = 0;
        void Add(int v) { sum += v; }
    } p;
    ev.Join(&p, &Plain::Add);
    auto t = ev.Join([&](int v) { p.sum += 100 * v; });
    ev.Raise(1);
    ev.Leave(t);
    ev.Raise(1);
    ev.Leave(&p, &Plain::Add);
    ev.Raise(1);
    // The first raise adds 1 and 100, the second only 1 as the lambda has left, and the third
    // nothing: 102.
    EXPECT_EQ(p.sum, 102);
    EXPECT_TRUE(ev.empty());
}

}  // namespace
