// RET on a digitised sound: what the emulated Sound Blaster plays, recorded
// through ZEB_AUDIO_FILE on the virtual clock and read back with Python's
// wave module.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "tests/audio_support.h"
#include "tests/browser_support.h"
#include "tests/driver.h"
#include "tests/texture_support.h"
#include "zeb/platform/audio_output.h"
#include "zeb/platform/pc_io.h"
#include "zeb/view/sound_player.h"

namespace zeb::testing {
namespace {

// A lump of Freedoom's DOOM2.WAD.
std::vector<uint8_t> FreedoomLump(const std::string& name) {
  static const std::vector<uint8_t> wad = [] {
    std::ifstream in(kFreedoom2, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  for (const WadRecord& record : ReadRecords(wad))
    if (record.Name() == name) return {wad.begin() + record.offset, wad.begin() + record.offset + record.size};
  throw std::runtime_error("no lump " + name);
}

// A lump in the game's sound format.
std::vector<uint8_t> SoundLump(uint16_t rate, uint32_t claimedCount, const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> lump{3, 0, static_cast<uint8_t>(rate), static_cast<uint8_t>(rate >> 8), 0, 0, 0, 0};
  Put32(lump, 4, claimedCount);
  lump.insert(lump.end(), samples.begin(), samples.end());
  return lump;
}

// Samples from the first to the last off the zero line (127 and 128).
int LoudSpan(const std::vector<uint8_t>& samples) {
  auto loud = [](uint8_t s) { return s != 127 && s != 128; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
  return first == samples.end() ? 0 : static_cast<int>(last.base() - first);
}

std::vector<uint8_t> Ramp(size_t count) {
  std::vector<uint8_t> samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<uint8_t>(130 + i % 100);
  return samples;
}

// ZEB.CFG with "Sound output device" SB or SP and "SB Base Adress" 220h or 240h.
void WriteSoundConfig(const ScratchDir& dir, bool blaster, bool base240 = false) {
  dir.Write("ZEB.CFG", {1, 2, 1, static_cast<uint8_t>(blaster), static_cast<uint8_t>(!blaster), 1, 2, 1, 1,
                        static_cast<uint8_t>(base240), 0});
}

struct Recording {
  std::string path;
  RunResult run;
  std::vector<Screen> shots;      // at every key read
  std::vector<Screen> pollShots;  // at every poll during playback
};

class SoundPlayer : public ::testing::Test {
 protected:
  // Runs zeb on an IWAD of the lumps with the cursor on the first, presses
  // RET and whatever the script adds, and records the sound.
  Recording Play(const std::vector<Lump>& lumps, const std::function<void(Driver&)>& script = {}) {
    dir_.Write("DOOM2.WAD", BuildWad(lumps, "IWAD"));
    Recording recording;
    recording.path = (dir_ / "out.wav").string();
    ScopedEnvironment file("ZEB_AUDIO_FILE", recording.path.c_str());
    Driver driver(dir_);
    ScreenRecorder recorder(driver);
    driver.presenter().onPoll = [&recording](platform::Machine& m) {
      if (recording.pollShots.size() < 3) recording.pollShots.emplace_back(m.textMemory, m.textMemory + 4000);
    };
    driver.Key('\r');
    if (script) script(driver);
    recording.run = driver.Run();
    recording.shots = recorder.shots;
    return recording;
  }

  // "measured-rate matched compared first-frame last-frame" of the probe.
  struct Comparison {
    double rate = 0;
    int matched = 0, compared = 0;
    long first = 0, last = 0;
  };
  Comparison Compare(const Recording& recording, const std::vector<uint8_t>& samples, int rate) {
    dir_.Write("samples.raw", samples);
    std::istringstream probe(RunWavProbe({"compare", recording.path, (dir_ / "samples.raw").string(), std::to_string(rate)}));
    Comparison c;
    probe >> c.rate >> c.matched >> c.compared >> c.first >> c.last;
    return c;
  }

  // Every distinct left-channel value of the recording.
  std::map<int, int> Levels(const Recording& recording) {
    std::istringstream probe(RunWavProbe({"changes", recording.path}));
    int channels, width, rate, frames;
    probe >> channels >> width >> rate >> frames;
    std::map<int, int> levels;
    long frame;
    int left, right;
    while (probe >> frame >> left >> right) ++levels[left];
    return levels;
  }

  bool Silent(const Recording& recording) {
    const std::map<int, int> levels = Levels(recording);
    return levels.empty() || (levels.size() == 1 && levels.begin()->first == 0);
  }

  ScratchDir dir_;
  ScopedEnvironment card_{"ZEB_SOUND_CARD", nullptr};
  ScopedEnvironment blaster_{"BLASTER", nullptr};
};

TEST_F(SoundPlayer, FreedoomSoundsPlayWholeAtTheirOwnRate) {
  WriteSoundConfig(dir_, true);
  for (const char* name : {"DSSHOTGN", "DSPISTOL", "DSBRSSIT", "DSBOSSIT"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> lump = FreedoomLump(name);
    const int rate = lump[2] | lump[3] << 8;
    const std::vector<uint8_t> samples(lump.begin() + 8, lump.end());
    ASSERT_EQ(Get32(lump, 4), samples.size());
    const Recording recording = Play({{name, lump}});
    const Comparison c = Compare(recording, samples, rate);
    EXPECT_NEAR(c.rate / rate, 1.0, 0.01);
    EXPECT_EQ(c.compared, LoudSpan(samples)) << "the probe saw the whole lump";
    EXPECT_GE(c.matched, c.compared * 98 / 100) << "the samples, in order, to the end";
  }
}

TEST_F(SoundPlayer, BoxStaysUpWhilePlaying) {
  WriteSoundConfig(dir_, true);
  const Recording recording = Play({{"DSSHOTGN", FreedoomLump("DSSHOTGN")}});
  ASSERT_FALSE(recording.pollShots.empty());
  const Screen& s = recording.pollShots.front();
  EXPECT_EQ(Text(s, 18, 10, 44), " \332" + std::string(40, '\304') + "\277 ");
  EXPECT_EQ(Text(s, 18, 11, 44), " \263       Playing sound resource...        \263 ");
  EXPECT_EQ(Text(s, 18, 12, 44), " \263         Hit a key to abort...          \263 ");
  EXPECT_EQ(Text(s, 18, 13, 44), " \300" + std::string(40, '\304') + "\331 ");
  EXPECT_EQ(Attr(s, 18, 11), 0x5F);
  EXPECT_EQ(Attr(s, 30, 12), 0x50);
  EXPECT_EQ(Attr(s, 60, 12), 0x5F);
}

TEST_F(SoundPlayer, KeyEndsPlaybackAndOnlyTheFirstCodeOfAnExtendedKeyIsTaken) {
  WriteSoundConfig(dir_, true);
  const std::vector<uint8_t> lump = FreedoomLump("DSBOSSIT");
  const Recording recording = Play({{"DSBOSSIT", lump}, {"OTHER", {1, 2, 3}}}, [](Driver& driver) {
    driver.presenter().AddPause(300);  // 0.3 s of the 6.4 s sound
    driver.Extended('P');             // cursor down: the 0 ends the sound, the P moves
  });
  const std::vector<uint8_t> samples(lump.begin() + 8, lump.end());
  const Comparison c = Compare(recording, samples, 22050);
  const long heard = c.last - c.first;
  EXPECT_GT(heard, 44100 / 10);
  EXPECT_LT(heard, 44100 / 2);
  ASSERT_FALSE(recording.shots.empty());
  EXPECT_EQ(CursorNumber(recording.shots.back()), 2);
}

TEST_F(SoundPlayer, SpeakerSettingShowsTheBoxAndPlaysNothing) {
  WriteSoundConfig(dir_, false);
  const Recording recording = Play({{"DSSHOTGN", FreedoomLump("DSSHOTGN")}});
  EXPECT_TRUE(Silent(recording));
  ASSERT_FALSE(recording.shots.empty());
  EXPECT_EQ(Text(recording.shots.back(), 18, 11, 44).find("Playing"), std::string::npos) << "the browser is back";
}

// "None" plays nothing, and says why and what to do instead of doing nothing.
TEST_F(SoundPlayer, NoneSaysSoAndPlaysNothing) {
  dir_.Write("ZEB.CFG", {1, 2, 1, 0, 0, 1, 2, 1, 1, 0, 0});
  const Recording recording = Play({{"DSSHOTGN", FreedoomLump("DSSHOTGN")}}, [](Driver& driver) { driver.Key(' '); });
  EXPECT_TRUE(Silent(recording));
  EXPECT_TRUE(recording.pollShots.empty()) << "nothing played";
  EXPECT_EQ(MessagesShown(recording.shots),
            (std::vector<std::vector<std::string>>{
                {"Sound output device is None.", "Choose SB with ALT+S (setup) to hear it."}}));
}

TEST_F(SoundPlayer, MissingOrMisplacedCardGivesTheMessageOfItsFailure) {
  struct Case {
    const char* card;
    const char* blaster;
    bool base240;
    const char* message;
  };
  const Case cases[] = {
      {"none", nullptr, false, "Error playing sound resource!"},
      {"sb16", "A220 I5 D1 T6", true, "Error playing sound resource!"},
      {"sbpro", "A240 I5 D1 T4", false, "Error playing sound resource!"},
      {"adlib", nullptr, false, "Error playing sound resource!"},
      // Ports that read as ready but never answer the reset.
      {"sb16", "A21E", false, "SoundBlaster base adress error!"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.card) + " " + (test.blaster ? test.blaster : "-"));
    ScopedEnvironment card("ZEB_SOUND_CARD", test.card);
    ScopedEnvironment blaster("BLASTER", test.blaster);
    WriteSoundConfig(dir_, true, test.base240);
    const Recording recording = Play({{"DSSHOTGN", FreedoomLump("DSSHOTGN")}});
    ASSERT_GE(recording.shots.size(), 2u);
    const Screen& message = recording.shots[recording.shots.size() - 2];
    std::string row;
    for (int r = 0; r < 25; ++r) row += Text(message, 0, r, 80);
    EXPECT_NE(row.find(test.message), std::string::npos);
    EXPECT_TRUE(Silent(recording)) << "nothing heard";
  }
}

TEST_F(SoundPlayer, CardsThatWorkPlayAtTheirPort) {
  WriteSoundConfig(dir_, true, true);
  ScopedEnvironment card("ZEB_SOUND_CARD", "sbpro");
  ScopedEnvironment blaster("BLASTER", "A240 I7 D1 T4");
  const std::vector<uint8_t> samples = Ramp(2000);
  const Recording recording = Play({{"DSTEST", SoundLump(11025, 2000, samples)}});
  const Comparison c = Compare(recording, samples, 11025);
  EXPECT_EQ(c.compared, 2000);
  EXPECT_GE(c.matched, 1990);
}

TEST_F(SoundPlayer, DamagedLumpsPlayOnlyWhatTheyHold) {
  // Behind each lump lies one of loud bytes; none of them may be heard.
  const std::vector<uint8_t> loud(400, 0x20);
  const int loudLevel = (0x20 - 128) * 256;
  struct Case {
    const char* what;
    std::vector<uint8_t> lump;
    int played;
  };
  const Case cases[] = {
      {"no samples", SoundLump(11025, 0, {}), 0},
      {"shorter than its header", {3, 0, 0x11, 0x2B, 200}, 0},
      {"claims more than it holds", SoundLump(11025, 1000, Ramp(300)), 300},
      {"rate 0", SoundLump(0, 500, Ramp(500)), 500},
  };
  WriteSoundConfig(dir_, true);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const Recording recording = Play({{"DSTEST", test.lump}, {"LOUD", loud}});
    const std::map<int, int> levels = Levels(recording);
    EXPECT_EQ(levels.count(loudLevel), 0u);
    if (test.played == 0) {
      for (const auto& [level, times] : levels) EXPECT_TRUE(level == 0 || level == -256) << level;
    } else {
      const Comparison c = Compare(recording, Ramp(static_cast<size_t>(test.played)), 11025);
      EXPECT_EQ(c.compared, test.played);
      EXPECT_NEAR(c.rate / 11025, 1.0, 0.01);
    }
  }
}

// What has no whole header of the sound format under a sound's name (a lump
// cut short, a speaker sound whose count passes its data) has no rate or
// samples: RET and F3 both say so, and no file is written.
TEST_F(SoundPlayer, WhatIsNoSoundIsRefusedByRetAndByF3) {
  struct Case {
    const char* what;
    std::vector<uint8_t> lump;
  };
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {3}},
      {"three bytes", {3, 0, 0x11}},
      {"header cut short", {3, 0, 0x11, 0x2B, 200}},
      {"speaker header with a count past its data", {0, 0, 100, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  WriteSoundConfig(dir_, true);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const Recording recording = Play({{"DSTEST", test.lump}}, [](Driver& driver) {
      driver.Key(13);                 // the message of RET
      driver.Extended(61).Key(13);    // F3, DSTEST.WAV proposed
      driver.Key(13);                 // its message
    });
    int refusals = 0;
    for (const Screen& shot : recording.shots)
      refusals += Text(shot, 18, 11, 44) == " \263      Error playing sound resource!     \263 ";
    EXPECT_EQ(refusals, 2);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "DSTEST.WAV"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "DSTEST.VOC"));
    EXPECT_TRUE(Silent(recording));
  }
  // A rate of 0 plays at 11025 Hz, and is written so.
  Play({{"DSTEST", SoundLump(0, 500, Ramp(500))}}, [](Driver& driver) { driver.Extended(61).Keys("rate0.wav\r"); });
  EXPECT_EQ(RunWavProbe({"header", (dir_ / "rate0.wav").string()}), "1 1 11025 500\n");
}

TEST_F(SoundPlayer, PlaysTheSameWithTimeDrivenByAnAudioThread) {
  // The interrupts run on the audio thread while the program waits; the
  // recording must not differ in what it holds.
  WriteSoundConfig(dir_, true);
  const std::vector<uint8_t> lump = FreedoomLump("DSPISTOL");
  platform::StartPacedAudio(10.0);
  const Recording recording = Play({{"DSPISTOL", lump}});
  platform::StopAudio();
  const std::vector<uint8_t> samples(lump.begin() + 8, lump.end());
  const Comparison c = Compare(recording, samples, 22050);
  EXPECT_NEAR(c.rate / 22050, 1.0, 0.01);
  EXPECT_GE(c.matched, c.compared * 98 / 100);
}

TEST(SoundReload, GivesTheSoundsOwnRate) {
  EXPECT_EQ(SoundReload(11025), 108);
  EXPECT_EQ(SoundReload(22050), 54);
  EXPECT_EQ(SoundReload(44100), 27);
  EXPECT_EQ(SoundReload(0), 108);
  EXPECT_EQ(SoundReload(1), 65535);
}

}  // namespace
}  // namespace zeb::testing
