/*
 * Pins down the order in which an Event calls its listeners and what happens when a listener edits
 * the list during a raise.
 */
#include <gtest/gtest.h>

#include "platform/engine/event.h"

namespace khela {
namespace {

TEST(Event, FiresInSubscriptionOrderAndOnlyWithListeners) {
  Event<int> ev;
  std::vector<std::string> got;
  EXPECT_FALSE(ev.HasListeners());
  ev.Raise(1);  // nothing to call; nothing happens
  auto a = ev.Add([&](int v) { got.push_back("a" + std::to_string(v)); });
  ev.Add([&](int v) { got.push_back("b" + std::to_string(v)); });
  ev.Add([&](int v) { got.push_back("c" + std::to_string(v)); });
  ev.Raise(2);
  ev.Remove(a);
  ev.Raise(3);
  // Raise(3) follows the removal of a, so b and c keep their relative order.
  EXPECT_EQ(got, (std::vector<std::string>{"a2", "b2", "c2", "b3", "c3"}));
  ev.Clear();
  EXPECT_FALSE(ev.HasListeners());
}

TEST(Event, ListenersMayChangeTheListWhileItIsRaised) {
  Event<> ev;
  std::vector<std::string> got;
  // Captured by reference, because the handle is known only after the listener that removes it has
  // been added.
  Event<>::Handle b = 0;
  ev.Add([&] {
    got.push_back("a");
    ev.Remove(b);                             // removal takes effect at once
    ev.Add([&] { got.push_back("late"); });  // addition from the next raise
  });
  b = ev.Add([&] { got.push_back("b"); });
  ev.Raise();
  EXPECT_EQ(got, (std::vector<std::string>{"a"}));
  got.clear();
  // Now the "late" from the first raise runs, while the one added during this raise waits again.
  ev.Raise();
  EXPECT_EQ(got.front(), "a");
  EXPECT_EQ(got.back(), "late");
}

}  // namespace
}  // namespace khela
