/*
 * Checks sound from generated samples to mixed output. AudioClip holds the samples, AudioSource
 * plays a clip as a voice in the engine's AudioMixer, and Mix writes the sum of the voices into a
 * float buffer. Two clocks are involved: engine frames move a source's time and end its playback
 * even if nothing is mixed, while each Mix call moves the read position in the samples even if no
 * frame passes. The last test runs Mix on a second thread while sources start and stop on the main
 * one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "media_fixture.h"
#include "platform/log/log.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_mixer.h"
#include "platform/media/audio_source.h"

namespace khela {
namespace {

using test::Frames;

// Counts sign changes between neighbouring samples in [from, to), where to must not exceed the
// size. Zero counts as positive, so a stretch of silence adds nothing, and a range of fewer than
// two samples gives 0.
int ZeroCrossings(const std::vector<float>& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
  return n;
}

TEST(AudioClip, GeneratorsMakeTheAskedSound) {
  // Attack, decay, sustain level and release: no ramps and full level, so the amplitude passed in
  // is the peak that comes out.
  Envelope flat{0, 0, 1, 0};
  AudioClip tone = AudioClip::Tone("beep", 441, 0.5, 0.8f, flat);
  EXPECT_EQ(tone.sampleCount(), 22050);
  EXPECT_DOUBLE_EQ(tone.length(), 0.5);
  EXPECT_NEAR(tone.Peak(), 0.8f, 1e-3);
  // 441 Hz for 0.5 s is 220.5 periods, hence 441 crossings; the tolerance covers the two ends.
  EXPECT_NEAR(ZeroCrossings(tone.samples(), 0, tone.samples().size()), 441, 2);  // two a period

  // A rising sweep crosses zero more often at its end than at its start.
  AudioClip chirp = AudioClip::Chirp("up", 200, 1600, 1.0, 0.5f, flat);
  size_t tenth = chirp.samples().size() / 10;
  int early = ZeroCrossings(chirp.samples(), 0, tenth);
  int late = ZeroCrossings(chirp.samples(), chirp.samples().size() - tenth, chirp.samples().size());
  // The frequency grows eightfold, but each window averages a tenth of the sweep, so the measured
  // ratio is lower.
  EXPECT_GT(late, 5 * early);

  // The last argument is the seed: equal seeds repeat the same samples, another seed gives others.
  AudioClip n1 = AudioClip::Noise("hit", 0.1, 0.5f, flat, 7), n2 = AudioClip::Noise("hit", 0.1, 0.5f, flat, 7);
  EXPECT_EQ(n1.samples(), n2.samples());
  EXPECT_NE(n1.samples(), AudioClip::Noise("hit", 0.1, 0.5f, flat, 8).samples());
  EXPECT_GT(n1.Peak(), 0.4f);
  EXPECT_LE(n1.Peak(), 0.5f);
}

TEST(AudioClip, EnvelopeShapesTheEnds) {
  Envelope env{0.01, 0.02, 0.5f, 0.05};
  // A square wave has a constant magnitude, so the absolute value of a sample reads the envelope's
  // gain whatever the phase.
  AudioClip tone = AudioClip::Tone("t", 1000, 0.2, 1.0f, env, Waveform::Square);
  const auto& s = tone.samples();
  EXPECT_FLOAT_EQ(s.front(), 0);                  // attack starts silent
  // 2205 / 44100 is 0.05 s, after attack and decay end at 0.03 s and before the release begins at
  // 0.15 s.
  EXPECT_NEAR(std::fabs(s[2205]), 0.5f, 1e-3);    // 0.05 s: decayed to the sustain level
  EXPECT_LT(std::fabs(s.back()), 0.01f);          // released
  EXPECT_FLOAT_EQ(env.GainAt(0.005, 0.2), 0.5f);  // half way up the attack
  EXPECT_FLOAT_EQ(env.GainAt(0.2, 0.2), 0);       // after the end

  AudioClip joined = tone.Then(tone);
  EXPECT_EQ(joined.sampleCount(), 2 * tone.sampleCount());
  AudioClip layered = tone.With(AudioClip::Tone("long", 500, 0.3, 1.0f));
  // The layered clip lasts as long as the longer part: 0.3 s at 44100 samples a second.
  EXPECT_EQ(layered.sampleCount(), 13230);
  EXPECT_LE(layered.Peak(), 1.0f);
}

class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() { Log::SetStderr(false); }
  ~AudioSourceTest() override { Log::SetStderr(true); }
  AudioSource& Source(double seconds) {
    auto clip = std::make_shared<const AudioClip>(AudioClip::Tone("sfx", 440, seconds, 0.5f));
    return engine.CreateObject("Sound").AddComponent<AudioSource>(clip);
  }
  Engine engine;
  // Must be declared after engine, since members are initialised in order and this one is taken
  // from it.
  AudioMixer& mixer = engine.Get<AudioMixer>();
};

TEST_F(AudioSourceTest, StopsAfterItsLengthOnTheFixedClock) {
  AudioSource& s = Source(0.5);
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(mixer.ActiveVoices(), 1);
  // Mix is not called in this test, so frames alone end the sound and free its voice.
  Frames(engine, 29);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 29 * test::kFrameTime, 1e-9);
  Frames(engine, 1);  // half a second has passed
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST_F(AudioSourceTest, LoopKeepsPlayingAndStopOrDisableSilences) {
  AudioSource& s = Source(0.25);
  s.loop = true;
  s.Play();
  // 100 frames are about 1.67 s, more than six passes of the clip, so time() must wrap to stay
  // below 0.25.
  Frames(engine, 100);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_LT(s.time(), 0.25);
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(mixer.ActiveVoices(), 0);

  s.Play();
  s.gameObject().SetActive(false);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(mixer.ActiveVoices(), 0);

  LogCapture log;
  s.Play();  // on an inactive object
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(log.Contains("Cannot play a disabled audio source", LogLevel::Warning));
}

TEST_F(AudioSourceTest, PlayAgainRestartsWithTheCurrentClip) {
  AudioSource& s = Source(0.5);
  s.Play();
  Frames(engine, 20);
  s.clip = std::make_shared<const AudioClip>(AudioClip::Tone("click", 880, 0.1, 0.5f));
  s.Play();  // the effects source: the new clip replaces the old at once
  EXPECT_EQ(mixer.ActiveVoices(), 1);
  EXPECT_DOUBLE_EQ(s.time(), 0);
  // Six frames are the new clip's 0.1 s. The old clip would have had ten of its 30 frames left, so
  // stopping here shows that the new length counts.
  Frames(engine, 6);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.playCount(), 2);
}

TEST_F(AudioSourceTest, MixerOutputsThePlayingClipAndSilenceOtherwise) {
  // Filled with ones so that the zeros prove Mix overwrites the buffer even when no voice plays.
  std::vector<float> out(512, 1.0f);
  mixer.Mix(out.data(), 512);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0; }));

  AudioSource& s = Source(0.5);
  s.volume = 0.5f;
  s.Play();
  mixer.Mix(out.data(), 512);
  const auto& clip = s.clip->samples();
  for (int i = 0; i < 512; ++i) ASSERT_FLOAT_EQ(out[i], clip[i] * 0.5f) << i;
  // A silent clip would also pass the comparison above, so the output must carry some energy too.
  double energy = 0;
  for (float v : out) energy += v * v;
  EXPECT_GT(energy, 1.0);

  // Stereo: both channels carry the mix, continuing where the last block stopped.
  std::vector<float> stereo(2 * 64);
  // The count is in frames, not floats: 64 frames of two interleaved channels fill 128 values.
  mixer.Mix(stereo.data(), 64, 2);
  for (int i = 0; i < 64; ++i) {
    ASSERT_FLOAT_EQ(stereo[2 * i], clip[512 + i] * 0.5f);
    ASSERT_FLOAT_EQ(stereo[2 * i + 1], stereo[2 * i]);
  }

  mixer.SetMuted(true);
  mixer.Mix(out.data(), 512);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0; }));
  mixer.SetMuted(false);

  s.Stop();
  mixer.Mix(out.data(), 512);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0; }));
}

TEST(AudioMixer, SumsVoicesClampsAndDropsFinishedOnes) {
  AudioMixer mixer;
  auto loud = std::make_shared<const AudioClip>("loud", std::vector<float>(100, 0.75f));
  auto shortClip = std::make_shared<const AudioClip>("short", std::vector<float>(10, -0.25f));
  int a = mixer.Start(loud), b = mixer.Start(loud), c = mixer.Start(shortClip);
  // A null clip starts no voice and yields 0.
  EXPECT_EQ(mixer.Start(nullptr), 0);
  std::vector<float> out(20);
  mixer.Mix(out.data(), 20);
  EXPECT_FLOAT_EQ(out[0], 1.0f);  // 0.75 + 0.75 - 0.25, clamped
  EXPECT_FLOAT_EQ(out[15], 1.0f);
  EXPECT_TRUE(mixer.IsActive(a) && mixer.IsActive(b));
  EXPECT_FALSE(mixer.IsActive(c));  // its ten samples are spent
  mixer.SetMasterVolume(0.5f);
  mixer.Stop(b);
  mixer.Mix(out.data(), 20);
  // Only the first voice is left: 0.75 * 0.5, with no clamping needed.
  EXPECT_FLOAT_EQ(out[0], 0.375f);
  EXPECT_EQ(mixer.framesMixed(), 40);
}

// The backend's audio thread mixes while the main thread starts and stops sounds.
TEST(AudioMixer, MixesFromAnotherThreadWhileSoundsComeAndGo) {
  Engine engine;
  AudioMixer& mixer = engine.Get<AudioMixer>();
  auto clip = std::make_shared<const AudioClip>(AudioClip::Noise("n", 0.05, 0.1f));
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 4; ++i) sources.push_back(&engine.CreateObject("S").AddComponent<AudioSource>(clip));
  constexpr int kBlocks = 400;
  // This thread touches the mixer only; the engine and its sources stay with the main thread.
  std::thread audio([&] {
    std::vector<float> out(2 * 128);
    for (int i = 0; i < kBlocks; ++i) mixer.Mix(out.data(), 128, 2);
  });
  for (int frame = 0; frame < 400; ++frame) {
    sources[frame % 4]->Play();
    if (frame % 7 == 0) sources[(frame + 2) % 4]->Stop();
    engine.Tick(test::kFrameTime);
  }
  // Joined before the count is read and before the engine goes, because the thread holds a
  // reference to its mixer.
  audio.join();
  // How the threads interleave varies, so only the total is checked: 400 blocks of 128 frames,
  // whatever was playing.
  EXPECT_EQ(mixer.framesMixed(), kBlocks * 128);
}

}  // namespace
}  // namespace khela
