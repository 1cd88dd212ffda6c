/*
 * Checks which sound player the engine hands out, that a new effect cuts off the one playing, and
 * that a pointer press sounds the click. Make puts a player on its own object and sets its Click;
 * the tests then tick once, since only a started player counts as the instance and is expected to
 * have its effects source.
 */
#include "shell/sound_manager.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/media/audio_source.h"
#include "support/scratch_engine.h"

namespace khela {
namespace {

constexpr double kFrame = 1.0 / 60;

AudioClipPtr Clip(const char* name, double seconds) {
  return std::make_shared<const AudioClip>(AudioClip::Tone(name, 440, seconds));
}

class SoundManagerTest : public ::testing::Test {
 protected:
  SoundManager& Make(const char* name) {
    auto& o = e.CreateObject(name);
    auto& m = o.AddComponent<SoundManager>();
    m.Click = click;
    return m;
  }
  // At 0.05 s it lasts about three frames, so it is still playing when the test looks right after
  // the press.
  AudioClipPtr click = Clip("Click", 0.05);
  ScratchEngine e;
};

TEST_F(SoundManagerTest, InstanceIsTheLastOneThatStarted) {
  auto& first = Make("first");
  e.Tick(kFrame);
  EXPECT_EQ(SoundManager::instance(e), &first);
  auto& second = Make("second");
  EXPECT_EQ(SoundManager::instance(e), &first);  // not started yet
  e.Tick(kFrame);
  EXPECT_EQ(SoundManager::instance(e), &second);
  e.Destroy(second.gameObject());
  e.Tick(kFrame);
  EXPECT_FALSE(SoundManager::instance(e));  // a destroyed player is never reached
}

TEST_F(SoundManagerTest, PlaySfxReplacesWhatTheEffectsSourcePlays) {
  auto& m = Make("sound");
  e.Tick(kFrame);
  ASSERT_NE(m.effectsSource, nullptr);
  auto longClip = Clip("long", 2.0), shortClip = Clip("short", 0.1);
  m.PlaySFX(longClip);
  e.Tick(kFrame);
  m.PlaySFX(shortClip);
  EXPECT_EQ(m.effectsSource->clip, shortClip);
  EXPECT_TRUE(m.effectsSource->isPlaying());
  for (int i = 0; i < 12; ++i) e.Tick(kFrame);  // 0.2 s: the short clip is over
  // The long clip would have about 1.8 s left, so silence here means it was replaced, not mixed or
  // queued.
  EXPECT_FALSE(m.effectsSource->isPlaying());   // and the long one did not come back
  m.PlaySFX(nullptr);                           // nothing to play: nothing happens
  EXPECT_FALSE(m.effectsSource->isPlaying());
}

TEST_F(SoundManagerTest, APointerPressAnywherePlaysClick) {
  auto& m = Make("sound");
  e.Tick(kFrame);
  EXPECT_FALSE(m.effectsSource->isPlaying());
  e.input().FeedPointerPress({100, 100});
  e.Tick(kFrame);
  EXPECT_EQ(m.effectsSource->clip, click);
  EXPECT_TRUE(m.effectsSource->isPlaying());
  // Counts starts, because the first click may still be sounding a frame later and isPlaying could
  // not tell a repeat.
  int plays = m.effectsSource->playCount();
  e.Tick(kFrame);  // held, not pressed again: no new click
  EXPECT_EQ(m.effectsSource->playCount(), plays);
}

}  // namespace
}  // namespace khela
