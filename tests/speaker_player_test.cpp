// RET and F3 on PC speaker sounds: what the emulated speaker plays, recorded
// through ZEB_AUDIO_FILE on the virtual clock, and the WAV the export
// writes, both checked step by step by tests/speaker_probe.py.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/audio_support.h"
#include "tests/batch_support.h"
#include "tests/browser_support.h"
#include "tests/driver.h"
#include "tests/image_support.h"
#include "tests/music_support.h"
#include "tests/texture_support.h"
#include "zeb/platform/audio_output.h"
#include "zeb/platform/pc_hardware.h"
#include "zeb/platform/pc_io.h"
#include "zeb/platform/pc_speaker.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes Freedoom2Lump(const std::string& name) {
  for (const Lump& lump : ReadLumps(kFreedoom2, name))
    if (lump.name == name) return lump.data;
  throw std::runtime_error("no lump " + name);
}

Bytes Tones(const Bytes& lump) { return Bytes(lump.begin() + 4, lump.end()); }

// A lump in the game's speaker format.
Bytes SpeakerLump(const Bytes& tones) {
  Bytes lump{0, 0, static_cast<uint8_t>(tones.size()), static_cast<uint8_t>(tones.size() >> 8)};
  lump.insert(lump.end(), tones.begin(), tones.end());
  return lump;
}

enum class Output { kSb, kSp, kNone };

// ZEB.CFG with the "Sound output device" given.
void WriteOutputConfig(const ScratchDir& dir, Output output) {
  dir.Write("ZEB.CFG", {1, 2, 1, static_cast<uint8_t>(output == Output::kSb), static_cast<uint8_t>(output == Output::kSp),
                        1, 2, 1, 1, 0, 0});
}

// A stretch of a WAV that holds one playback of the tones; start: the frame
// where the first step begins, or "find".
struct Stretch {
  std::string wav;
  int64_t from = 0, to = -1;
  std::string start = "find";
  Bytes tones;
};

// What the probe says of a stretch (see tests/speaker_probe.py).
struct StepReport {
  int bad = -1, toneSteps = 0, silentSteps = 0;
  double start = 0, lastLoudError = 0, endErrorMs = 0;
  int peak = 0;
};

std::vector<StepReport> ProbeSteps(const ScratchDir& dir, const std::vector<Stretch>& stretches) {
  const std::string cases = (dir / "probe.txt").string();
  {
    std::ofstream out(cases);
    for (const Stretch& s : stretches) {
      out << s.wav << ' ' << s.from << ' ' << s.to << ' ' << s.start << ' ';
      for (uint8_t tone : s.tones) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", tone);
        out << hex;
      }
      out << '\n';
    }
  }
  std::istringstream lines(RunTestScript("speaker_probe.py", {cases}));
  std::vector<StepReport> reports;
  StepReport r;
  while (lines >> r.bad >> r.toneSteps >> r.silentSteps >> r.start >> r.lastLoudError >> r.endErrorMs >> r.peak)
    reports.push_back(r);
  return reports;
}

int Count(const Bytes& tones, bool sounding) {
  int n = 0;
  for (uint8_t tone : tones) n += ((tone != 0 && tone < 128) == sounding);
  return n;
}

// A stretch of a whole playback from RET to the next key read: every step
// right, the last tone ending in its place, the playback as long as the
// count says (the loop sees the end within a millisecond).
void ExpectPlayedWhole(const StepReport& r, const Bytes& tones) {
  EXPECT_EQ(r.bad, 0);
  EXPECT_EQ(r.toneSteps, Count(tones, true));
  EXPECT_EQ(r.silentSteps, Count(tones, false));
  // Where a sound has no tone, nothing shows where its steps lie.
  if (r.toneSteps == 0) return;
  EXPECT_LE(std::abs(r.lastLoudError), 2.0);
  EXPECT_GE(r.endErrorMs, 0.0);
  EXPECT_LE(r.endErrorMs, 2.0);
}

struct Played {
  std::string wav;
  RunResult run;
  std::vector<int64_t> keyFrames;  // frame of the recording at each key read
  std::vector<Screen> shots, pollShots;
  std::vector<uint8_t> portB;      // port 61h at each key read
  Stretch Between(size_t read, const Bytes& tones) const {
    return {wav, keyFrames.at(read), keyFrames.at(read + 1), "find", tones};
  }
};

class SpeakerSounds : public ::testing::Test {
 protected:
  // Runs zeb on an IWAD of the lumps with the keys the script gives (RET
  // first when it gives none), recording the sound. onRead is called with
  // the number of keys read so far at every key read.
  Played Run(const std::vector<Lump>& lumps, Output output, const std::function<void(Driver&)>& script = {},
             const std::function<void(Driver&, size_t)>& onRead = {}) {
    dir_.Write("DOOM2.WAD", BuildWad(lumps, "IWAD"));
    WriteOutputConfig(dir_, output);
    Played played;
    played.wav = (dir_ / "out.wav").string();
    ScopedEnvironment file("ZEB_AUDIO_FILE", record_ ? played.wav.c_str() : nullptr);
    Driver driver(dir_);
    std::vector<int64_t> mixed;
    driver.presenter().onKeyRead = [&](platform::Machine& m) {
      played.shots.emplace_back(m.textMemory, m.textMemory + 4000);
      {
        std::lock_guard<std::recursive_mutex> lock(platform::Hardware().mutex);
        mixed.push_back(platform::Hardware().mixer.mixedFrames());
      }
      played.portB.push_back(platform::InPort(0x61));
      if (onRead) onRead(driver, mixed.size());
    };
    driver.presenter().onPoll = [&played](platform::Machine& m) {
      if (played.pollShots.size() < 3) played.pollShots.emplace_back(m.textMemory, m.textMemory + 4000);
    };
    if (script)
      script(driver);
    else if (!onRead)
      driver.Key(13);
    played.run = driver.Run();
    if (!record_) return played;
    // The recording began at power-on and ended at power-off.
    const int64_t base = platform::Hardware().mixer.mixedFrames() - static_cast<int64_t>(ReadRecording(played.wav).frames());
    for (int64_t frame : mixed) played.keyFrames.push_back(frame - base);
    return played;
  }

  // RET on every speaker sound of a WAD in turn, P (down) between them.
  void PlayEverySpeakerSound(const char* wad) {
    SCOPED_TRACE(wad);
    const std::vector<Lump> lumps = ReadLumps(wad, "DP");
    ASSERT_GT(lumps.size(), 50u);
    const size_t reads = 2 * lumps.size();
    const Played played = Run(lumps, Output::kSp, {}, [reads](Driver& driver, size_t read) {
      if (read < reads) driver.presenter().AddKey(read % 2 == 1 ? 13 : 'P');
    });
    ASSERT_GE(played.keyFrames.size(), reads);
    std::vector<Stretch> stretches;
    for (size_t i = 0; i < lumps.size(); ++i) stretches.push_back(played.Between(2 * i, Tones(lumps[i].data)));
    const std::vector<StepReport> reports = ProbeSteps(dir_, stretches);
    ASSERT_EQ(reports.size(), lumps.size());
    for (size_t i = 0; i < lumps.size(); ++i) {
      SCOPED_TRACE(lumps[i].name);
      ExpectPlayedWhole(reports[i], Tones(lumps[i].data));
    }
  }

  ScratchDir dir_;
  bool record_ = true;
  ScopedEnvironment card_{"ZEB_SOUND_CARD", nullptr};
  ScopedEnvironment blaster_{"BLASTER", nullptr};
  ScopedEnvironment clock_{"ZEB_CLOCK", "virtual"};
};

TEST_F(SpeakerSounds, PistolAndShotgunSoundEveryStepAtItsToneForTheirLength) {
  for (const char* name : {"DPPISTOL", "DPSHOTGN"}) {
    SCOPED_TRACE(name);
    const Bytes lump = Freedoom2Lump(name);
    const Played played = Run({{name, lump}}, Output::kSb);
    ASSERT_GE(played.keyFrames.size(), 2u);
    const std::vector<StepReport> reports = ProbeSteps(dir_, {played.Between(0, Tones(lump))});
    ASSERT_EQ(reports.size(), 1u);
    ExpectPlayedWhole(reports[0], Tones(lump));
    EXPECT_EQ(reports[0].peak, platform::kSpeakerLevel) << "as loud as a digitised sound";
    // In the sound player's box; the speaker is off when the browser is back.
    ASSERT_FALSE(played.pollShots.empty());
    EXPECT_EQ(Text(played.pollShots[0], 18, 11, 44), " \263       Playing sound resource...        \263 ");
    EXPECT_EQ(Text(played.pollShots[0], 18, 12, 44), " \263         Hit a key to abort...          \263 ");
    EXPECT_EQ(played.portB.at(1) & 0x03, 0);
    EXPECT_EQ(Text(played.shots.at(1), 18, 11, 44).find("Playing"), std::string::npos);
  }
}

TEST_F(SpeakerSounds, SilentStepsAreSilentWithEveryCardAndWithNone) {
  // Silence first, between tones and last; tones past the table are silent.
  const Bytes tones = {0, 0, 40, 40, 0, 1, 127, 128, 255, 0, 60, 70, 0, 0};
  for (const char* card : {"sb16", "sbpro", "adlib", "none"}) {
    SCOPED_TRACE(card);
    ScopedEnvironment cardSetting("ZEB_SOUND_CARD", card);
    const Played played = Run({{"DPTEST", SpeakerLump(tones)}}, Output::kSb);
    ASSERT_GE(played.keyFrames.size(), 2u);
    const std::vector<StepReport> reports = ProbeSteps(dir_, {played.Between(0, tones)});
    ASSERT_EQ(reports.size(), 1u);
    ExpectPlayedWhole(reports[0], tones);
  }
}

TEST_F(SpeakerSounds, EitherOutputDevicePlaysItAndNoneSaysSo) {
  const Bytes lump = Freedoom2Lump("DPSHOTGN");
  for (const Output output : {Output::kSb, Output::kSp, Output::kNone}) {
    SCOPED_TRACE(static_cast<int>(output));
    const Played played = Run({{"DPSHOTGN", lump}}, output);
    const bool none = output == Output::kNone;
    const std::vector<StepReport> reports = ProbeSteps(dir_, {{played.wav, 0, -1, "find", none ? Bytes{} : Tones(lump)}});
    ASSERT_EQ(reports.size(), 1u);
    if (none) {
      EXPECT_EQ(reports[0].bad, 0);
      EXPECT_EQ(reports[0].peak, 0);
      EXPECT_TRUE(played.pollShots.empty()) << "nothing played";
      EXPECT_EQ(MessagesShown(played.shots),
                (std::vector<std::vector<std::string>>{
                    {"Sound output device is None.", "Choose SB with ALT+S (setup) to hear it."}}));
    } else {
      EXPECT_TRUE(MessagesShown(played.shots).empty());
      EXPECT_EQ(reports[0].bad, 0);
      EXPECT_EQ(reports[0].toneSteps, static_cast<int>(Tones(lump).size()));
    }
  }
}

TEST_F(SpeakerSounds, AKeyStopsItAndOnlyTheFirstCodeOfAnExtendedKeyIsTaken) {
  // 5 s of one tone; the key comes after 0.3 s of polling.
  const Bytes tones(700, 50);
  const Played played = Run({{"DPLONG", SpeakerLump(tones)}, {"OTHER", {1, 2, 3}}}, Output::kSb, [](Driver& driver) {
    driver.Key(13);
    driver.presenter().AddPause(300);
    driver.Extended('P');  // the 0 stops the sound, the P moves down
  });
  const Recording recording = ReadRecording(played.wav);
  const std::vector<double> left = recording.Channel(0);
  size_t first = 0, last = 0;
  for (size_t i = 0; i < left.size(); ++i)
    if (left[i] != 0) {
      if (first == 0) first = i;
      last = i;
    }
  const double heard = static_cast<double>(last - first) / recording.rate;
  EXPECT_GT(heard, 0.2);
  EXPECT_LT(heard, 0.4);
  ASSERT_GE(played.shots.size(), 2u);
  EXPECT_EQ(played.portB.at(1) & 0x03, 0) << "the speaker is off";
  EXPECT_EQ(CursorNumber(played.shots.back()), 2);
}

TEST_F(SpeakerSounds, PlaysTheSameWithTimeDrivenByAnAudioThread) {
  // The interrupts run on the audio thread while the program waits.
  ScopedEnvironment clock("ZEB_CLOCK", nullptr);
  const Bytes lump = Freedoom2Lump("DPSHOTGN");
  platform::StartPacedAudio(10.0);
  const Played played = Run({{"DPSHOTGN", lump}}, Output::kSb);
  platform::StopAudio();
  const std::vector<StepReport> reports = ProbeSteps(dir_, {{played.wav, 0, -1, "find", Tones(lump)}});
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].bad, 0);
  EXPECT_EQ(reports[0].toneSteps, static_cast<int>(Tones(lump).size()));
}

TEST_F(SpeakerSounds, EveryFreedoomSpeakerSoundPlaysAtItsTones) {
  ScopedEnvironment card("ZEB_SOUND_CARD", "none");
  PlayEverySpeakerSound(kFreedoom1);
  PlayEverySpeakerSound(kFreedoom2);
}

// F3, alone and over marked resources: the WAV of what the speaker plays.
TEST_F(SpeakerSounds, ExportWritesWhatTheSpeakerPlaysAsAWav) {
  const Bytes pistol = Freedoom2Lump("DPPISTOL"), shotgun = Freedoom2Lump("DPSHOTGN");
  const std::vector<Lump> lumps = {{"DPPISTOL", pistol}, {"DPSHOTGN", shotgun}};
  auto expectWav = [this](const std::string& file, const Bytes& tones) {
    SCOPED_TRACE(file);
    const std::string path = (dir_ / file).string();
    ASSERT_TRUE(fs::exists(path));
    std::istringstream header(RunWavProbe({"header", path}));
    int channels = 0, width = 0, rate = 0, frames = 0;
    header >> channels >> width >> rate >> frames;
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(rate, 22050);
    const std::vector<StepReport> reports = ProbeSteps(dir_, {{path, 0, -1, "0", tones}});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].bad, 0);
    EXPECT_EQ(reports[0].toneSteps, static_cast<int>(tones.size()));
    // As long as the sound, to the frame.
    EXPECT_GE(reports[0].endErrorMs, 0.0);
    EXPECT_LE(reports[0].endErrorMs, 1000.0 / 22050);
    EXPECT_EQ(reports[0].peak, platform::kSpeakerLevel / 256);
  };
  record_ = false;
  Run(lumps, Output::kNone, [](Driver& driver) { driver.Extended(61).Key(13); });
  expectWav("DPPISTOL.WAV", Tones(pistol));
  EXPECT_FALSE(fs::exists(dir_ / "DPSHOTGN.WAV"));
  fs::remove(dir_ / "DPPISTOL.WAV");
  Run(lumps, Output::kNone, [](Driver& driver) { driver.Keys("  ").Extended(61); });
  expectWav("DPPISTOL.WAV", Tones(pistol));
  expectWav("DPSHOTGN.WAV", Tones(shotgun));
}

// The count in the header says how many steps play, from 0 to 65,535:
// bytes behind them are not played, and a count the lump does not hold
// makes it no speaker sound (RET and F3 refuse it as a digitised sound that
// cannot be played).
TEST_F(SpeakerSounds, TheCountSaysHowManyStepsPlayAndExport) {
  const Bytes tones = {0, 40, 40, 0, 60, 1, 127, 0, 90, 90, 30, 0};
  Bytes extra = SpeakerLump(tones);
  extra.insert(extra.end(), 20, 70);  // loud bytes the count leaves out
  // 32,768 steps (234 s): sounding at the start and the very end only.
  Bytes many(32768, 0);
  for (size_t i = 0; i < 20; ++i) many[i] = static_cast<uint8_t>(10 + 5 * i);
  many.back() = 50;
  Bytes beyond = SpeakerLump(tones);
  beyond[2] = static_cast<uint8_t>(tones.size() + 1);  // one tone more than it holds
  struct Case {
    const char* what;
    Bytes lump;
    Bytes played;    // the steps RET and F3 sound
    bool sound;      // a speaker sound at all
    bool cutShort;   // RET is stopped by a key after half a second
  };
  const Case cases[] = {
      {"count smaller than the data", extra, tones, true, false},
      {"count of 32,768", SpeakerLump(many), many, true, true},
      {"count larger than the data", beyond, {}, false, false},
  };
  record_ = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "DPTEST.WAV");
    const Played played = Run({{"DPTEST", c.lump}}, Output::kSb, [&c](Driver& driver) {
      // The next key only once the sound has played (or after half a
      // second, to stop it).
      driver.Key(13).presenter().AddPause(c.cutShort ? 500 : 1'000'000);
      if (c.cutShort) driver.Key('x');
      if (!c.sound) driver.Key(13);  // the message
      driver.Extended(61).Key(13);
      if (!c.sound) driver.Key(13);
    });
    ASSERT_GE(played.shots.size(), 2u);
    EXPECT_EQ(Text(played.shots[0], 27, 8, 22), c.sound ? "Speaker Sound Resource" : "Sound Resource        ");
    bool refused = false;
    for (const Screen& shot : played.shots)
      refused |= Text(shot, 18, 11, 44) == " \263      Error playing sound resource!     \263 ";
    EXPECT_EQ(refused, !c.sound);
    if (!c.sound) {
      EXPECT_FALSE(fs::exists(dir_ / "DPTEST.WAV"));
      continue;
    }
    // RET: every step of the count and nothing after it; cut short, the
    // steps up to the key.
    const size_t heard = c.cutShort ? 70 : c.played.size();
    std::vector<Stretch> stretches = {played.Between(0, Bytes(c.played.begin(), c.played.begin() + heard))};
    // F3: the whole sound from its first frame.
    stretches.push_back({(dir_ / "DPTEST.WAV").string(), 0, -1, "0", c.played});
    const std::vector<StepReport> reports = ProbeSteps(dir_, stretches);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].bad, 0);
    EXPECT_EQ(reports[0].toneSteps, Count(Bytes(c.played.begin(), c.played.begin() + heard), true));
    if (!c.cutShort) ExpectPlayedWhole(reports[0], c.played);
    EXPECT_EQ(reports[1].bad, 0);
    EXPECT_EQ(reports[1].toneSteps, Count(c.played, true));
    EXPECT_GE(reports[1].endErrorMs, 0.0);
    EXPECT_LE(reports[1].endErrorMs, 1000.0 / 22050);
  }
}

// A typed ".VOC" name writes the same sound as a VOC file, as sox reads it.
TEST_F(SpeakerSounds, ATypedVocNameGetsAVocOfTheSameSound) {
  record_ = false;
  Run({{"DPPISTOL", Freedoom2Lump("DPPISTOL")}}, Output::kNone,
      [](Driver& driver) { driver.Extended(61).Key(13).Extended(61).Keys("pistol.voc\r"); });
  const Bytes voc = dir_.Read("pistol.voc");
  ASSERT_GE(voc.size(), 20u);
  EXPECT_EQ(std::string(voc.begin(), voc.begin() + 19), "Creative Voice File");
  // The rate a VOC can tell: 1,000,000 / (256 - 211).
  EXPECT_EQ(std::stoi(Shell("soxi -r '" + (dir_ / "pistol.voc").string() + "'")), 22222);
  for (const char* file : {"DPPISTOL.WAV", "pistol.voc"})
    Shell("sox '" + (dir_ / file).string() + "' -t u8 '" + (dir_ / file).string() + ".u8'");
  const Bytes fromWav = dir_.Read("DPPISTOL.WAV.u8");
  EXPECT_GT(fromWav.size(), 1000u);
  EXPECT_EQ(dir_.Read("pistol.voc.u8"), fromWav);
}

TEST_F(SpeakerSounds, AnExportThatCannotBeWrittenSaysSoAndLeavesNoFile) {
  const std::vector<Lump> lumps = {{"DPSHOTGN", Freedoom2Lump("DPSHOTGN")}};
  auto showsError = [](const Played& played) {
    for (const Screen& s : played.shots)
      if (Text(s, 18, 11, 44) == " \263          Error writing file!           \263 ") return true;
    return false;
  };
  record_ = false;
  {
    // A full disk: the sound takes some 6000 bytes.
    FileSizeLimit limit(1000);
    const Played played = Run(lumps, Output::kNone, [](Driver& driver) { driver.Extended(61).Key(13).Key(13); });
    EXPECT_TRUE(showsError(played));
  }
  EXPECT_FALSE(fs::exists(dir_ / "DPSHOTGN.WAV"));
  const Played played = Run(lumps, Output::kNone, [](Driver& driver) { driver.Extended(61).Keys("nodir/a.wav\r").Key(13); });
  EXPECT_TRUE(showsError(played));
  EXPECT_FALSE(fs::exists(dir_ / "nodir"));
}

}  // namespace
}  // namespace zeb::testing
