/*
 * Drives an Animator inside a real Engine and checks which state it shows after a given number of
 * frames. The tests build a graph from transitions, change parameters or call Play, then step the
 * engine with Frames, because a set parameter takes effect on the next frame. Results come from
 * currentState and from stateHistory, which also records a repeated entry into the same state. A
 * trigger stays pending until a transition takes it or it is reset, so the order of setting and
 * stepping matters.
 */
#include "platform/media/animator.h"

#include <gtest/gtest.h>

#include "media_fixture.h"
#include "platform/log/log.h"

namespace khela {
namespace {

using Mode = Animator::Condition::Mode;
using test::Frames;

// The stderr switch is shared by the whole process, so the destructor turns it back on for later
// tests. LogCapture still receives messages while it is off. The engine is destroyed after the
// destructor's body, so its teardown already runs with stderr on.
class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() { Log::SetStderr(false); }
  ~AnimatorTest() override { Log::SetStderr(true); }
  Animator& Make() { return engine.CreateObject("Dice").AddComponent<Animator>(); }
  Engine engine;
};

TEST_F(AnimatorTest, ParametersReadBackByTypeAndRefuseAnotherType) {
  Animator& a = Make();
  EXPECT_EQ(a.GetInteger("DiceNum"), 0);  // unknown reads as zero
  EXPECT_FALSE(a.GetBool("CanTurn"));
  a.SetInteger("DiceNum", 5);
  a.SetBool("CanTurn", true);
  a.SetFloat("Speed", 1.5f);
  a.SetTrigger("RollDice");
  EXPECT_EQ(a.GetInteger("DiceNum"), 5);
  EXPECT_TRUE(a.GetBool("CanTurn"));
  EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 1.5f);
  EXPECT_TRUE(a.IsTriggerSet("RollDice"));
  EXPECT_EQ(a.TypeOf("DiceNum"), Animator::ParamType::Int);

  LogCapture log;
  a.SetBool("DiceNum", true);  // an integer: refused
  EXPECT_EQ(a.GetInteger("DiceNum"), 5);
  EXPECT_FALSE(a.GetBool("DiceNum"));
  EXPECT_TRUE(log.Contains("'DiceNum' is a integer, not a bool", LogLevel::Warning));

  a.ResetTrigger("RollDice");
  EXPECT_FALSE(a.IsTriggerSet("RollDice"));
  // The reset cleared the pending flag but not the history, which tells what was set and not what
  // is still waiting.
  EXPECT_EQ(a.triggerHistory(), (std::vector<std::string>{"RollDice"}));
}

// The die: Idle --RollDice--> Roll, which returns to Idle after one second; a face shows
// when DiceNum is set.
TEST_F(AnimatorTest, TriggerIsConsumedByItsTransitionAndExitTimeReturns) {
  Animator& a = Make();
  a.SetDefaultState("Idle");
  // The last field is the exit time in seconds. With nullopt the conditions alone decide; the next
  // transition has no conditions and an exit time of 1.0, so time alone decides.
  a.AddTransition({"Idle", "Roll", {{"RollDice", Mode::If}}, std::nullopt});
  a.AddTransition({"Roll", "Idle", {}, 1.0});
  Frames(engine, 1);
  EXPECT_EQ(a.currentState(), "Idle");

  a.SetTrigger("RollDice");
  Frames(engine, 1);
  EXPECT_EQ(a.currentState(), "Roll");
  EXPECT_FALSE(a.IsTriggerSet("RollDice"));  // consumed

  // The frame that entered Roll adds nothing to its time: 59 more frames make 59/60 s, and the
  // 60th reaches the exit time.
  Frames(engine, 59);
  EXPECT_EQ(a.currentState(), "Roll");
  Frames(engine, 1);  // one second in Roll
  EXPECT_EQ(a.currentState(), "Idle");
  EXPECT_EQ(a.stateHistory(), (std::vector<std::string>{"Idle", "Roll", "Idle"}));
}

TEST_F(AnimatorTest, UnusedTriggerStaysSetUntilATransitionCanTakeIt) {
  Animator& a = Make();
  a.SetDefaultState("Idle");
  a.AddTransition({"Roll", "Idle", {{"Landed", Mode::If}}, std::nullopt});
  a.AddTransition({"Idle", "Roll", {{"Go", Mode::If}}, std::nullopt});
  a.SetTrigger("Landed");  // nothing leaves Idle on Landed
  Frames(engine, 10);
  EXPECT_TRUE(a.IsTriggerSet("Landed"));
  EXPECT_EQ(a.currentState(), "Idle");
  a.SetTrigger("Go");
  // Both triggers are set during this frame, yet it ends in Roll: the transition out of Roll is
  // not chained onto the one that entered it.
  Frames(engine, 1);
  EXPECT_EQ(a.currentState(), "Roll");
  Frames(engine, 1);  // the old Landed is still waiting and now applies
  EXPECT_EQ(a.currentState(), "Idle");
  EXPECT_FALSE(a.IsTriggerSet("Landed"));
}

TEST_F(AnimatorTest, ConditionsOnIntegersBoolsAndFloats) {
  Animator& a = Make();
  a.SetDefaultState("Blank");
  // An empty source matches any state. DiceNum still reads 0 here, which equals no face from 1 to
  // 6, so Blank is kept until a number is set.
  for (int face = 1; face <= 6; ++face)
    a.AddTransition({"", "Face" + std::to_string(face), {{"DiceNum", Mode::Equals, float(face)}}, std::nullopt});
  a.AddTransition({"Blank", "Invite", {{"CanTurn", Mode::If}, {"Glow", Mode::Greater, 0.5f}}, std::nullopt});
  a.AddTransition({"Invite", "Blank", {{"CanTurn", Mode::IfNot}}, std::nullopt});
  Frames(engine, 1);

  a.SetBool("CanTurn", true);
  a.SetFloat("Glow", 0.5f);  // not above 0.5: both conditions must hold
  Frames(engine, 1);
  EXPECT_EQ(a.currentState(), "Blank");
  a.SetFloat("Glow", 0.75f);
  Frames(engine, 1);
  EXPECT_EQ(a.currentState(), "Invite");
  // Glow is still 0.75, so CanTurn alone ends the invitation and also keeps Blank from leading
  // straight back to Invite.
  a.SetBool("CanTurn", false);
  Frames(engine, 1);
  EXPECT_EQ(a.currentState(), "Blank");

  a.SetInteger("DiceNum", 4);
  Frames(engine, 1);
  EXPECT_EQ(a.currentState(), "Face4");
  size_t entries = a.stateHistory().size();
  Frames(engine, 5);  // the condition still holds, but Face4 is not entered again
  EXPECT_EQ(a.stateHistory().size(), entries);
}

// The token's indicator: from any state, "Landed" and "Idle" triggers pick the state.
TEST_F(AnimatorTest, FromAnyTriggerRestartsItsStateAndLeavesNoStaleTrigger) {
  Animator& a = Make();
  // No default state is given, so the first state is the one the first trigger picks, and the
  // history starts with it.
  a.AddTransition({"", "Landed", {{"Landed", Mode::If}}, std::nullopt});
  a.AddTransition({"", "Idle", {{"Idle", Mode::If}}, std::nullopt});
  a.SetTrigger("Landed");
  Frames(engine, 1);
  a.SetTrigger("Landed");  // selected again while already showing it
  Frames(engine, 1);
  EXPECT_FALSE(a.IsTriggerSet("Landed"));
  a.SetTrigger("Idle");
  // Several frames, not one, so that a leftover trigger would have time to show itself.
  Frames(engine, 3);
  EXPECT_EQ(a.currentState(), "Idle");  // no old "Landed" waiting to pull it back
  EXPECT_EQ(a.stateHistory(), (std::vector<std::string>{"Landed", "Landed", "Idle"}));

  // On a bool alone the state is entered once, unless re-entry is asked for.
  a.AddTransition({"", "Glow", {{"Lit", Mode::If}}, std::nullopt});
  Animator& b = engine.CreateObject("Other").AddComponent<Animator>();
  // The fifth field asks for re-entry, so the bool, which stays true, enters Pulse on each of the
  // three frames.
  b.AddTransition({"", "Pulse", {{"Lit", Mode::If}}, std::nullopt, true});
  a.SetBool("Lit", true);
  b.SetBool("Lit", true);
  Frames(engine, 3);
  // Three entries from the triggers above plus a single one for Glow.
  EXPECT_EQ(a.stateHistory().size(), 4u);
  EXPECT_EQ(b.stateHistory(), (std::vector<std::string>{"Pulse", "Pulse", "Pulse"}));
}

TEST_F(AnimatorTest, PlayEntersStatesAndRefusesUnknownOnes) {
  Animator& free = Make();
  free.Play("Jump");  // no graph: any name plays
  free.Play("Rotate");
  EXPECT_EQ(free.currentState(), "Rotate");
  EXPECT_EQ(free.stateHistory(), (std::vector<std::string>{"Jump", "Rotate"}));

  Animator& graph = engine.CreateObject("Token").AddComponent<Animator>();
  // Once states are added, Play checks names against them, unlike the empty animator above.
  graph.AddState("Idle");
  graph.AddState("Highlight");
  std::vector<std::string> entered;
  graph.stateEntered.Add([&](const std::string& s) { entered.push_back(s); });
  graph.Play("Highlight");
  LogCapture log;
  graph.Play("Missing");
  EXPECT_EQ(graph.currentState(), "Highlight");
  EXPECT_TRUE(log.Contains("no state named 'Missing'", LogLevel::Warning));
  EXPECT_EQ(entered, (std::vector<std::string>{"Highlight"}));
}

TEST_F(AnimatorTest, StateTimeCountsFromTheFrameAfterPlay) {
  Animator& a = Make();
  a.AddTransition({"Roll", "Idle", {}, 0.5});
  a.Play("Roll");
  Frames(engine, 29);
  // Play was called between frames, so the first frame after it counts in full: 29 frames give
  // 29/60 s, and the 30th reaches 0.5.
  EXPECT_NEAR(a.stateTime(), 29 * test::kFrameTime, 1e-9);
  EXPECT_EQ(a.currentState(), "Roll");
  Frames(engine, 1);
  EXPECT_EQ(a.currentState(), "Idle");
}

}  // namespace
}  // namespace khela
