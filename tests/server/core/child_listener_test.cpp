// Child listeners: one event per child added, changed or removed, in key order,
// instead of the node's whole value; value listeners on the same node unchanged.
#include "core_fixture.h"

namespace khela::testing {
namespace {

// Runs database writes one after another and compares the child events each one pushes with an
// expected list. A child listener and a value listener sit on the same node and the same
// connection, and events are told apart by their listener id. ChildEventsOf filters and checks the
// raw frames and turns them into Heard records, which compare as a whole. The steps build on each
// other's data, so their order matters.
class ChildListenerTest : public CoreTest {};

struct Heard {
  std::string type;
  std::string key;
  json value;
  bool operator==(const Heard&) const = default;
};

// GoogleTest finds this by argument lookup and uses it to print readable records when a comparison
// fails.
void PrintTo(const Heard& h, std::ostream* os) { *os << h.type << " " << h.key << " " << h.value.dump(); }

// Keeps the order of arrival, so comparing the result also checks key order. Besides filtering, it
// checks that each event's path is the node plus the key and that exists is false just for
// "removed".
std::vector<Heard> ChildEventsOf(const std::vector<json>& events, const json& listener, const std::string& node) {
  std::vector<Heard> out;
  for (const auto& e : events) {
    if (e["listener"] != listener) continue;
    EXPECT_EQ(e["event"], "db.child") << e.dump();
    EXPECT_EQ(e["path"], node + "/" + e["key"].get<std::string>());
    EXPECT_EQ(e["exists"], e["type"] != "removed");
    out.push_back({e["type"], e["key"], e["value"]});
  }
  return out;
}

TEST_F(ChildListenerTest, EachChangeSendsOnlyTheChildrenItChanged) {
  Client& a = EmailPlayer();
  const std::string list = "users/" + a.player + "/List";
  a.Ok("db.set", {{"path", list}, {"value", {{"a", 1}, {"b", {{"x", 1}}}}}});
  json r = a.Ok("db.listen", {{"path", list}, {"events", "child"}});
  json child = r["listener"];
  EXPECT_EQ(r["children"], 2);
  json whole = a.Ok("db.listen", {{"path", list}})["listener"];
  // Listening on a filled node first reports each present child as "added". Taking the events here
  // also clears the value listener's first event, so the steps start from nothing.
  auto first = a.TakeEvents();
  EXPECT_EQ(ChildEventsOf(first, child, list),
            (std::vector<Heard>{{"added", "a", 1}, {"added", "b", {{"x", 1}}}}));

  struct Step {
    const char* what;
    std::string op;
    json args;
    std::vector<Heard> heard;
  };
  // A deep write reports the direct child with its whole new value: b/x set to 2 arrives as b
  // changed to {"x":2}. When the node is replaced, d stays 4 and is silent, while b is removed and
  // e added. A leaf has no children, so the last step gives no child event.
  const std::vector<Step> steps = {
      {"a new child", "db.set", {{"path", list + "/c"}, {"value", "new"}}, {{"added", "c", "new"}}},
      {"a change deep in a child", "db.set", {{"path", list + "/b/x"}, {"value", 2}}, {{"changed", "b", {{"x", 2}}}}},
      {"the same value again", "db.set", {{"path", list + "/a"}, {"value", 1}}, {}},
      {"a removed child", "db.remove", {{"path", list + "/a"}}, {{"removed", "a", nullptr}}},
      {"one update, two children", "db.update", {{"path", list}, {"values", {{"d", 4}, {"c", nullptr}}}},
       {{"removed", "c", nullptr}, {"added", "d", 4}}},
      {"the node replaced", "db.set", {{"path", list}, {"value", {{"e", 5}, {"d", 4}}}},
       {{"removed", "b", nullptr}, {"added", "e", 5}}},
      {"a sibling of the node", "db.set", {{"path", "users/" + a.player + "/Other"}, {"value", 1}}, {}},
      {"the node removed", "db.remove", {{"path", list}}, {{"removed", "d", nullptr}, {"removed", "e", nullptr}}},
      {"the node back as a leaf", "db.set", {{"path", list}, {"value", 7}}, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // Read before the write, to tell below whether the value listener should have fired at all.
    json before = a.Get(list)["value"];
    a.Ok(step.op, step.args);
    // Taken without waiting, so the events must have been pushed by the time the op's response is
    // back.
    auto events = a.TakeEvents();
    EXPECT_EQ(ChildEventsOf(events, child, list), step.heard);
    // The value listener beside it still gets the whole value, when it changed.
    json after = a.Get(list)["value"];
    std::size_t values = std::count_if(events.begin(), events.end(), [&](const json& e) {
      return e["listener"] == whole && e["event"] == "db.value" && e["value"] == after;
    });
    // Rewriting a with 1 or writing to the sibling leaves the node equal, so no value event is
    // due; otherwise exactly one, even when an update touches two children.
    EXPECT_EQ(values, before == after ? 0u : 1u);
  }
}

TEST_F(ChildListenerTest, RefusesAnUnknownEventKind) {
  Client& a = EmailPlayer();
  // A near-miss word, a number and an array: wrong strings and wrong types are both refused, not
  // treated as the default value listener.
  for (const json& kind : {json("children"), json(1), json::array()}) {
    SCOPED_TRACE(kind.dump());
    EXPECT_EQ(a.Code("db.listen", {{"path", "users/" + a.player}, {"events", kind}}), 400);
  }
  // A refused listen must not leave a listener behind that sends its first events.
  EXPECT_TRUE(a.TakeEvents().empty());
}

}  // namespace
}  // namespace khela::testing
