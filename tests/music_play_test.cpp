// Scores played from the browser with Freedoom's instruments, recorded on
// the virtual clock and read back from the recording and the chip's writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "tests/audio_support.h"
#include "tests/browser_support.h"
#include "tests/driver.h"
#include "tests/music_support.h"
#include "zeb/core/globals.h"
#include "zeb/music/midi_to_mus.h"
#include "zeb/music/mus_player.h"
#include "zeb/music/music.h"
#include "zeb/platform/audio_output.h"
#include "zeb/platform/headless_presenter.h"
#include "zeb/platform/opl_device.h"
#include "zeb/platform/pc_hardware.h"

namespace zeb {
namespace {

using Bytes = std::vector<uint8_t>;
using platform::Hardware;
using platform::kNanosPerSecond;

constexpr double kInterrupt = 1.0 / 1024;  // seconds
constexpr double kUnit = 1.0 / 140;        // one unit of score delay, as the game plays it
constexpr uint8_t kLast = 0x80;

// Score events.
Bytes SetInstrument(int channel, int program) { return {static_cast<uint8_t>(0x40 | channel), 0, static_cast<uint8_t>(program)}; }
Bytes PlayNote(int channel, int note, int volume = -1) {
  if (volume < 0) return {static_cast<uint8_t>(0x10 | channel), static_cast<uint8_t>(note)};
  return {static_cast<uint8_t>(0x10 | channel), static_cast<uint8_t>(note | 0x80), static_cast<uint8_t>(volume)};
}
Bytes ReleaseNote(int channel, int note) { return {static_cast<uint8_t>(channel), static_cast<uint8_t>(note)}; }
Bytes Wheel(int channel, int value) { return {static_cast<uint8_t>(0x20 | channel), static_cast<uint8_t>(value)}; }
Bytes MeasureEnd() { return {0x50}; }
Bytes Controller(int channel, int number, int value) {
  return {static_cast<uint8_t>(0x40 | channel), static_cast<uint8_t>(number), static_cast<uint8_t>(value)};
}

// One event group: the events, the last one marked, then the delay.
Bytes Group(std::initializer_list<Bytes> events, uint32_t delay) {
  Bytes group;
  size_t last = 0;
  for (const Bytes& event : events) {
    last = group.size();
    group.insert(group.end(), event.begin(), event.end());
  }
  group[last] |= kLast;
  Bytes digits;
  do {
    digits.insert(digits.begin(), static_cast<uint8_t>((delay & 0x7F) | (digits.empty() ? 0 : 0x80)));
    delay >>= 7;
  } while (delay != 0);
  group.insert(group.end(), digits.begin(), digits.end());
  return group;
}

Bytes Score(std::initializer_list<Bytes> groups) {
  Bytes score;
  for (const Bytes& group : groups) score.insert(score.end(), group.begin(), group.end());
  score.push_back(0xE0);  // end
  return score;
}

Bytes FreedoomBank() {
  Bytes bank = testing::ReadLumps(testing::kFreedoom2, "GENMIDI").at(0).data;
  return bank;
}

// Pushes a key into the keyboard buffer at a moment of emulated time, as a
// user would press it while the music plays.
class KeyAt : public platform::TimedDevice {
 public:
  KeyAt(int64_t time, uint8_t key) : time_(time), key_(key) { Hardware().clock.Add(this); }
  ~KeyAt() override { Hardware().clock.Remove(this); }
  int64_t NextEventTime() const override { return time_; }
  void RunEvent(int64_t) override {
    platform::Pc().PushKey(key_);
    time_ = platform::kNever;
  }

 private:
  int64_t time_;
  uint8_t key_;
};

struct Played {
  testing::RunResult run;
  testing::Recording recording;
  std::vector<std::pair<uint16_t, uint8_t>> writes;
  std::vector<int64_t> times;
  int64_t powerOn = 0;  // emulated time of the first key read: frame 0 of the recording
  std::vector<std::string> screens;  // the text screen at each key read
  platform::HeadlessPresenter* presenter = nullptr;  // for keys given while the run goes on

  double Seconds(size_t write) const { return static_cast<double>(times[write] - powerOn) / kNanosPerSecond; }
  size_t Frame(double seconds) const { return static_cast<size_t>(seconds * recording.rate); }
  // Indexes of writes to B0h..B8h (either bank) with the key-on bit as given.
  std::vector<size_t> Keys(bool on) const {
    std::vector<size_t> found;
    for (size_t i = 0; i < writes.size(); ++i)
      if ((writes[i].first & 0xFF) >= 0xB0 && (writes[i].first & 0xFF) <= 0xB8 && ((writes[i].second & 0x20) != 0) == on)
        found.push_back(i);
    return found;
  }
  std::vector<double> Left(double from, double to) const { return recording.Channel(0, Frame(from), Frame(to)); }
  std::vector<double> Right(double from, double to) const { return recording.Channel(1, Frame(from), Frame(to)); }
};


class MusicPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteDefaultConfig(dir_);
    dir_.Write("GENMIDI.OP2", FreedoomBank());
  }

  // Plays the IWAD's first resource with RET, then the keys given; calls
  // onKeyRead at every read of a key after the first.
  Played PlayLumps(const std::vector<testing::Lump>& lumps, const std::string& moreKeys = "",
              std::function<void(Played&, platform::Machine&)> onKeyRead = nullptr, const char* card = "sb16") {
    dir_.Write("DOOM2.WAD", testing::BuildWad(lumps, "IWAD"));
    testing::ScopedEnvironment cardSetting("ZEB_SOUND_CARD", card);
    testing::ScopedEnvironment blaster("BLASTER", nullptr);
    const std::string wav = (dir_ / "music.wav").string();
    testing::ScopedEnvironment audio("ZEB_AUDIO_FILE", wav.c_str());
    testing::Driver driver(dir_);
    Played played;
    played.presenter = &driver.presenter();
    bool first = true;
    driver.presenter().onKeyRead = [&](platform::Machine& machine) {
      std::string rows;
      for (int row = 0; row < platform::kTextRows; ++row) rows += machine.TextRow(row) + "\n";
      played.screens.push_back(rows);
      // An audio thread may be running the clock interrupt meanwhile.
      std::unique_lock<std::recursive_mutex> lock(Hardware().mutex);
      platform::OplDevice* device = Hardware().card ? Hardware().card->Find<platform::OplDevice>() : nullptr;
      if (first) {
        played.powerOn = Hardware().clock.Now();
        if (device) device->chip(0).StartLog();
        first = false;
        lock.unlock();
        if (onKeyRead) onKeyRead(played, machine);
        return;
      }
      if (device) {
        const std::vector<int64_t> times = device->chip(0).LogTimes();
        const auto writes = device->chip(0).TakeLog();
        played.times.insert(played.times.end(), times.begin(), times.end());
        played.writes.insert(played.writes.end(), writes.begin(), writes.end());
      }
      lock.unlock();
      if (onKeyRead) onKeyRead(played, machine);
    };
    driver.Key(13).Keys(moreKeys);
    played.run = driver.Run();
    played.recording = testing::ReadRecording(wav);
    return played;
  }

  Played PlayMus(const Bytes& score, const std::string& moreKeys = "",
                 std::function<void(Played&, platform::Machine&)> onKeyRead = nullptr) {
    return PlayLumps({{"D_TEST", testing::MusResource(score)}, {"OTHER", Bytes(10, 1)}}, moreKeys, onKeyRead);
  }

  testing::ScratchDir dir_;
};

// Instrument 79 of Freedoom's bank is an ocarina, close to a pure tone, with
// a note offset of -12: score note 69 sounds as A4.
constexpr int kOcarina = 79;

TEST_F(MusicPlay, AHeldNoteSoundsAtItsPitchForItsDuration) {
  struct Case {
    int wheel;
    double hertz;
  };
  for (const Case& c : {Case{128, 440.0}, Case{192, 466.16}, Case{64, 415.30}}) {
    const Played played = PlayMus(
        Score({Group({SetInstrument(0, kOcarina), Wheel(0, c.wheel), PlayNote(0, 69, 127)}, 140), Group({ReleaseNote(0, 69)}, 30)}));
    const auto on = played.Keys(true);
    const auto off = played.Keys(false);
    ASSERT_EQ(on.size(), 1u) << c.wheel;
    // Key-offs of the reset come before; the note's own comes after its key-on.
    size_t release = 0;
    for (size_t i : off)
      if (i > on[0] && release == 0) release = i;
    ASSERT_NE(release, 0u);
    const double held = played.Seconds(release) - played.Seconds(on[0]);
    EXPECT_NEAR(held, 140 * kUnit, kInterrupt) << c.wheel;
    const double start = played.Seconds(on[0]);
    const std::vector<double> note = played.Left(start + 0.1, start + 0.9);
    EXPECT_GT(testing::Peak(note), 2000) << c.wheel;
    EXPECT_NEAR(testing::StrongestFrequency(note, played.recording.rate, 300, 600), c.hertz, c.hertz * 0.01) << c.wheel;
    // Before the note the recording is silent.
    EXPECT_LT(testing::Peak(played.Left(0, start)), 50) << c.wheel;
  }
}

TEST_F(MusicPlay, AChordSoundsAllItsNotesAtOnce) {
  const Played played = PlayMus(Score({Group({SetInstrument(0, kOcarina), PlayNote(0, 60, 110), PlayNote(0, 64, 110), PlayNote(0, 67, 110)}, 140),
                                         Group({ReleaseNote(0, 60), ReleaseNote(0, 64), ReleaseNote(0, 67)}, 10)}));
  const auto on = played.Keys(true);
  ASSERT_EQ(on.size(), 3u);
  // One interrupt starts them; the chip's port reads make it take a few
  // milliseconds, as they did on the ISA bus.
  EXPECT_LT(played.Seconds(on[2]) - played.Seconds(on[0]), 0.005);
  const double start = played.Seconds(on[0]);
  const std::vector<double> chord = played.Left(start + 0.1, start + 0.9);
  const double rate = played.recording.rate;
  // C4, E4 and G4 each stand above the quarter tones around them.
  for (double hertz : {261.63, 329.63, 392.00}) {
    const double power = testing::PowerAt(chord, rate, hertz);
    EXPECT_GT(power, 10 * testing::PowerAt(chord, rate, hertz * 0.97)) << hertz;
    EXPECT_GT(power, 10 * testing::PowerAt(chord, rate, hertz * 1.03)) << hertz;
  }
}

TEST_F(MusicPlay, PercussionPlaysOnlyTheNotesOfTheBank) {
  // Notes 34 and 82 lie outside the percussion instruments.
  const Played played = PlayMus(Score({Group({PlayNote(15, 34, 127), PlayNote(15, 36, 127), PlayNote(15, 82, 127)}, 100),
                                         Group({ReleaseNote(15, 36)}, 10)}));
  ASSERT_EQ(played.Keys(true).size(), 1u);
  const double start = played.Seconds(played.Keys(true)[0]);
  EXPECT_GT(testing::Peak(played.Left(start, start + 0.3)), 1000);
}

TEST_F(MusicPlay, ControllersSetPanAndVolumeOfSoundingNotes) {
  // Pan hard left, then hard right, then volume 0, each for 70 units.
  const double unit = kUnit;
  const Played played = PlayMus(Score({Group({SetInstrument(0, kOcarina), Controller(0, 4, 0), PlayNote(0, 69, 127)}, 70),
                                         Group({Controller(0, 4, 127)}, 70), Group({Controller(0, 3, 0)}, 70),
                                         Group({ReleaseNote(0, 69)}, 10)}));
  ASSERT_EQ(played.Keys(true).size(), 1u);
  const double start = played.Seconds(played.Keys(true)[0]);
  struct Stretch {
    double from;
    bool left, right;
  };
  for (const Stretch& s : {Stretch{0, true, false}, Stretch{70, false, true}, Stretch{140, false, false}}) {
    const double from = start + s.from * unit + 0.05, to = start + (s.from + 70) * unit - 0.01;
    EXPECT_EQ(testing::Peak(played.Left(from, to)) > 1000, s.left) << s.from;
    EXPECT_EQ(testing::Peak(played.Right(from, to)) > 1000, s.right) << s.from;
    if (!s.left) {
      EXPECT_LT(testing::Peak(played.Left(from, to)), 100) << s.from;
    }
    if (!s.right) {
      EXPECT_LT(testing::Peak(played.Right(from, to)), 100) << s.from;
    }
  }
}

TEST_F(MusicPlay, ADelayOfZeroPlaysTheNextGroupAtTheNextInterrupt) {
  const Played played = PlayMus(Score({Group({SetInstrument(0, kOcarina), PlayNote(0, 60, 100)}, 0), Group({PlayNote(0, 64, 100)}, 0),
                                         Group({PlayNote(0, 67, 100)}, 20), Group({ReleaseNote(0, 60), ReleaseNote(0, 64), ReleaseNote(0, 67)}, 1)}));
  const auto on = played.Keys(true);
  ASSERT_EQ(on.size(), 3u);
  for (int i = 1; i < 3; ++i)
    EXPECT_NEAR(played.Seconds(on[i]) - played.Seconds(on[i - 1]), kInterrupt, 20e-6) << i;
}

TEST_F(MusicPlay, ADoubleVoiceInstrumentSoundsTwoVoices) {
  // Programs 3 and 4 of Freedoom's bank carry a second voice.
  const Played played = PlayMus(Score({Group({SetInstrument(0, 3), PlayNote(0, 60, 100)}, 50), Group({ReleaseNote(0, 60)}, 10)}));
  const auto on = played.Keys(true);
  ASSERT_EQ(on.size(), 2u);
  EXPECT_NE(played.writes[on[0]].first, played.writes[on[1]].first);
  EXPECT_EQ(played.Keys(false).size() - 18 * 2, 2u);  // reset and shutdown key off all 18 voices
}

TEST_F(MusicPlay, EscapeStopsAndSilences) {
  const Played played = PlayLumps({{"D_TEST", testing::MusResource(Score({Group({SetInstrument(0, kOcarina), PlayNote(0, 69, 127)}, 3000),
                                                                     Group({ReleaseNote(0, 69)}, 1)}))}},
                             "", [](Played& p, platform::Machine&) {
                               static std::unique_ptr<KeyAt> escape;
                               if (p.screens.size() == 1)
                                 escape = std::make_unique<KeyAt>(p.powerOn + kNanosPerSecond / 2, 27);
                               else
                                 escape.reset();
                             });
  const auto on = played.Keys(true);
  ASSERT_EQ(on.size(), 1u);
  const double start = played.Seconds(on[0]);
  EXPECT_GT(testing::Peak(played.Left(start + 0.1, 0.5)), 2000);
  // The chip is silenced within the interrupt; what follows is quiet.
  EXPECT_LT(testing::Peak(played.Left(0.6, 1e9)), 50);
  EXPECT_LT(played.recording.frames(), played.Frame(1.0));
  EXPECT_EQ(MusicPlaying, 0);
}

TEST_F(MusicPlay, SpaceLeavesTheMusicPlayingUnderABlinkingNoteUntilItEnds) {
  struct Seen {
    uint8_t sign = 0, attribute = 0;
    bool ended = true;
    int playing = 0;
  };
  std::vector<Seen> seen;
  const Played played = PlayMus(
      Score({Group({SetInstrument(0, kOcarina), PlayNote(0, 69, 127)}, 200), Group({ReleaseNote(0, 69)}, 10)}), " ",
      [&](Played& p, platform::Machine& machine) {
        if (p.screens.size() < 2) return;  // the read of RET
        seen.push_back({machine.TextChar(77, 1), machine.TextAttr(77, 1), MusicEnded(), MusicPlaying});
        if (seen.size() == 1) {
          // The user takes three seconds before moving down the list.
          Hardware().PassVirtualTime(3 * kNanosPerSecond);
          p.presenter->AddKey('P');
        }
      });
  ASSERT_GE(seen.size(), 2u);
  // Back in the browser at once, with the note blinking and the score going.
  EXPECT_EQ(seen[0].sign, 0x0D);
  EXPECT_NE(seen[0].attribute & 0x80, 0);  // blinking
  EXPECT_FALSE(seen[0].ended);
  EXPECT_EQ(seen[0].playing, 1);
  // The piece ended meanwhile; the browser stopped it before the next key.
  EXPECT_EQ(seen[1].sign, ' ');
  EXPECT_EQ(seen[1].playing, 0);
  const auto on = played.Keys(true);
  ASSERT_EQ(on.size(), 1u);
  const double start = played.Seconds(on[0]);
  EXPECT_GT(testing::Peak(played.Left(start + 0.2, start + 1.4)), 2000);
  // Shutdown silenced every voice after the end.
  int silenced = 0;
  for (size_t i = on[0]; i < played.writes.size(); ++i)
    if ((played.writes[i].first & 0xE0) == 0x40 && played.writes[i].second == 0x3F) ++silenced;
  EXPECT_GE(silenced, 36);
  EXPECT_LT(testing::Peak(played.Left(start + 2.0, 1e9)), 50);
}

TEST_F(MusicPlay, BankComesFromTheFolderElseFromTheWad) {
  const Bytes score = testing::MusResource(Score({Group({SetInstrument(0, kOcarina), PlayNote(0, 69, 127)}, 20)}));
  const Bytes bank = FreedoomBank();
  struct Case {
    const char* what;
    bool bankFile;       // GENMIDI.OP2 in the folder is Freedoom's bank
    bool brokenBankFile;  // GENMIDI.OP2 in the folder is no bank
    bool lump;           // the WAD carries a GENMIDI resource
    bool plays;
  };
  const Case cases[] = {
      {"bank file", true, false, false, true},
      {"lump only", false, false, true, true},
      {"broken bank file, lump", false, true, true, true},
      {"neither", false, false, false, false},
      {"broken bank file only", false, true, false, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ / "GENMIDI.OP2");
    if (c.bankFile) dir_.Write("GENMIDI.OP2", bank);
    if (c.brokenBankFile) dir_.Write("GENMIDI.OP2", Bytes(bank.begin(), bank.begin() + 100));
    std::vector<testing::Lump> lumps = {{"D_TEST", score}};
    if (c.lump) lumps.push_back({"GENMIDI", bank});
    const Played played = PlayLumps(lumps);
    EXPECT_EQ(played.Keys(true).size(), c.plays ? 1u : 0u) << c.what;
    bool message = false;
    for (const std::string& screen : played.screens)
      message |= screen.find("Error reading instr.data GENMIDI.OP2 !") != std::string::npos;
    EXPECT_EQ(message, !c.plays) << c.what;
  }
}

TEST_F(MusicPlay, FailuresShowTheirMessage) {
  const Bytes good = Score({Group({SetInstrument(0, kOcarina), PlayNote(0, 69, 127)}, 20)});
  Bytes offsetOutside = testing::MusResource(good);
  offsetOutside[6] = 0xF0;  // the score would start past the resource's end
  Bytes lengthOutside = testing::MusResource(good);
  lengthOutside[4] = 0xFF;
  struct Case {
    const char* what;
    Bytes lump;
    const char* card;
    const char* message;  // null: plays
  };
  const Case cases[] = {
      {"no chip", testing::MusResource(good), "none", "AdLib not found. Can't play MUS-data."},
      {"score offset outside", offsetOutside, "sb16", "Error writing/opening MUS-data."},
      {"score length outside", lengthOutside, "sb16", "Error writing/opening MUS-data."},
      {"neither MUS nor MIDI", Bytes{'R', 'I', 'F', 'F', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, "sb16",
       "Error writing/opening MUS-data."},
      {"short header", Bytes{'M', 'U', 'S', 0x1A, 1}, "sb16", "Error writing/opening MUS-data."},
      {"MIDI cut in its first event",
       Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 3, 0x00, 0x90, 60}, "sb16",
       "Error writing/opening MUS-data."},
      // A delay that never ends, and a score without its end: the piece ends.
      {"unterminated delay", testing::MusResource(Bytes{0x40, 0, kOcarina, 0x90, 69 | 0x80, 127, 0x81, 0x82}), "sb16",
       nullptr},
      {"no end event", testing::MusResource(Bytes{0x40, 0, kOcarina, 0x90, 69 | 0x80, 127, 0x10}), "sb16", nullptr},
  };
  for (const Case& c : cases) {
    const Played played = PlayLumps({{"D_TEST", c.lump}, {"OTHER", Bytes(10, 1)}}, "", nullptr, c.card);
    bool shown = false, error = false;
    for (const std::string& screen : played.screens) {
      if (c.message != nullptr) shown |= screen.find(c.message) != std::string::npos;
      error |= screen.find("Hit any key") != std::string::npos;
    }
    if (c.message != nullptr) {
      EXPECT_TRUE(shown) << c.what;
    } else {
      EXPECT_FALSE(error) << c.what;
      EXPECT_EQ(played.Keys(true).size(), 1u) << c.what;
    }
    // The resource was copied to ZEB.TMP as it is.
    EXPECT_EQ(dir_.Read("ZEB.TMP"), c.lump) << c.what;
  }
}

TEST_F(MusicPlay, ANewPieceStopsTheOneInTheBackgroundAndKeepsItsInstruments) {
  const Bytes first = testing::MusResource(
      Score({Group({SetInstrument(0, kOcarina), PlayNote(0, 69, 127)}, 400), Group({ReleaseNote(0, 69)}, 10)}));
  // No instrument change: channel 0 still plays the ocarina.
  const Bytes second = testing::MusResource(Score({Group({PlayNote(0, 72, 127)}, 50), Group({ReleaseNote(0, 72)}, 10)}));
  const Played played = PlayLumps({{"D_ONE", first}, {"D_TWO", second}}, " ", [](Played& p, platform::Machine&) {
    if (p.screens.size() == 2) {
      // Half a second in the background, then down to the second piece.
      Hardware().PassVirtualTime(kNanosPerSecond / 2);
      p.presenter->AddKey('P');
    }
    if (p.screens.size() == 3) p.presenter->AddKey(13);
  });
  const auto on = played.Keys(true);
  ASSERT_EQ(on.size(), 2u);
  // The first piece was silenced before the second began.
  int silenced = 0;
  for (size_t i = on[0]; i < on[1]; ++i)
    if ((played.writes[i].first & 0xE0) == 0x40 && played.writes[i].second == 0x3F) ++silenced;
  EXPECT_GE(silenced, 36);
  // The second note's voice took the ocarina's first operator byte.
  const Bytes bank = FreedoomBank();
  const uint8_t ocarinaModulator = bank[8 + kOcarina * 36 + 4];
  bool loaded = false;
  for (size_t i = on[1]; i-- > on[0];) {
    if ((played.writes[i].first & 0xFF) >= 0x20 && (played.writes[i].first & 0xFF) < 0x36) {
      loaded = played.writes[i].second == ocarinaModulator || played.writes[i].second == bank[8 + kOcarina * 36 + 11];
      break;
    }
  }
  EXPECT_TRUE(loaded);
}

TEST_F(MusicPlay, NothingPlaysWhileABiosWaitHoldsTheClock) {
  const Played played = PlayMus(Score({Group({SetInstrument(0, kOcarina), PlayNote(0, 69, 127)}, 20)}), "",
                                [](Played& p, platform::Machine&) {
                                  if (p.screens.size() == 1) Hardware().biosData[0xA0] = 1;
                                });
  EXPECT_TRUE(played.Keys(true).empty());
  for (const std::string& screen : played.screens) EXPECT_EQ(screen.find("Hit any key"), std::string::npos);
  EXPECT_EQ(MusicPlaying, 0);
}

TEST_F(MusicPlay, PlaysTheSameWithTimeDrivenByAnAudioThread) {
  // The clock interrupt runs the score on the audio thread, at ten times
  // real speed, while the browser waits for a key.
  platform::StartPacedAudio(10.0);
  bool ended = false;
  const Played played = PlayMus(
      Score({Group({SetInstrument(0, kOcarina), PlayNote(0, 69, 127)}, 140), Group({ReleaseNote(0, 69)}, 10)}), " ",
      [&](Played& p, platform::Machine&) {
        if (p.screens.size() != 2) return;
        for (int i = 0; i < 2000 && !MusicEnded(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ended = MusicEnded();
        p.presenter->AddKey('P');
      });
  platform::StopAudio();
  EXPECT_TRUE(ended);
  EXPECT_EQ(MusicPlaying, 0);
  const auto on = played.Keys(true);
  ASSERT_EQ(on.size(), 1u);
  const double start = played.Seconds(on[0]);
  const std::vector<double> note = played.Left(start + 0.1, start + 0.9);
  EXPECT_NEAR(testing::StrongestFrequency(note, played.recording.rate, 300, 600), 440, 4.4);
}

// Every music track of a Freedoom IWAD, fast-forwarded with SysReq held (one
// event group per interrupt), with the WAD's own instrument bank: each one
// plays to its end without a message, none is silent, and the player's
// clock ends where the score's delays, read on their own, add up to.
void PlayEveryTrack(const char* wad, testing::ScratchDir& dir) {
  std::vector<testing::Lump> lumps = testing::ReadLumps(wad, "D_");
  ASSERT_FALSE(lumps.empty());
  lumps.push_back(testing::ReadLumps(wad, "GENMIDI").at(0));
  std::filesystem::remove(dir / "GENMIDI.OP2");
  dir.Write("DOOM2.WAD", testing::BuildWad(lumps, "IWAD"));
  testing::WriteDefaultConfig(dir);
  testing::ScopedEnvironment card("ZEB_SOUND_CARD", "sb16");
  const std::string wavPath = (dir / "music.wav").string();
  testing::ScopedEnvironment audio("ZEB_AUDIO_FILE", wavPath.c_str());
  testing::Driver driver(dir);
  std::vector<int64_t> times;
  std::vector<uint32_t> clocks;
  std::vector<std::string> screens;
  const size_t tracks = lumps.size() - 1;
  // RET on a track, P (down) to the next, as long as tracks are left.
  driver.presenter().onKeyRead = [&](platform::Machine& machine) {
    Hardware().biosData[0x18] |= 0x04;
    if (times.size() < 2 * tracks) driver.presenter().AddKey(times.size() % 2 == 0 ? 13 : 'P');
    times.push_back(Hardware().clock.Now());
    clocks.push_back(MusicClock());
    std::string text;
    for (int row = 0; row < platform::kTextRows; ++row) text += machine.TextRow(row) + "\n";
    screens.push_back(text);
  };
  driver.Run();
  ASSERT_GE(times.size(), 2 * tracks);
  EXPECT_NE(screens[0].find("Music Resource (MIDI)          "), std::string::npos);
  const testing::Recording recording = testing::ReadRecording(wavPath);
  const int64_t start = times[0];
  for (size_t i = 0; i < tracks; ++i) {
    EXPECT_EQ(screens[2 * i + 1].find("Hit any key"), std::string::npos) << lumps[i].name;
    const auto frame = [&](int64_t t) {
      return std::min(recording.frames(), static_cast<size_t>((t - start) * recording.rate / kNanosPerSecond));
    };
    // The left channel of the piece, read in place: a minute of sound.
    const size_t from = frame(times[2 * i]), to = std::max(from, frame(times[2 * i + 1]));
    int peak = 0;
    for (size_t f = from; f < to; ++f) peak = std::max(peak, std::abs(int{recording.samples[f * recording.channels]}));
    EXPECT_GT(to - from, static_cast<size_t>(recording.rate / 100)) << lumps[i].name;
    EXPECT_GT(peak, 1000) << lumps[i].name;
    Bytes score;
    ASSERT_TRUE(ConvertMidiToMus(lumps[i].data.data(), lumps[i].data.size(), score)) << lumps[i].name;
    const testing::ScoreSummary summary = testing::WalkScore(score);
    EXPECT_EQ(clocks[2 * i + 1], summary.delayUnits * kMusInterruptsPerSecond / kMusUnitsPerSecond) << lumps[i].name;
  }
}

TEST_F(MusicPlay, DelaysAddUpAt140UnitsPerSecond) {
  // 280 units from the first note to the last: 2 s, whatever the size of
  // the single delays, and also when every group keys six notes on and six
  // off, which keeps the chip busy for several interrupts.
  struct Case {
    const char* what;
    std::vector<uint32_t> delays;
    bool chords;
  };
  std::vector<uint32_t> ones(280, 1), threesAndFours, twos(140, 2);
  for (int i = 0; i < 40; ++i) threesAndFours.insert(threesAndFours.end(), {3, 4});
  const Case cases[] = {{"delays of 1", ones, false},
                        {"delays of 3 and 4", threesAndFours, false},
                        {"one delay", {280}, false},
                        {"chords every 2 units", twos, true}};
  for (const Case& c : cases) {
    Bytes score = Group({SetInstrument(0, kOcarina), SetInstrument(1, kOcarina)}, 0);
    for (size_t i = 0; i < c.delays.size(); ++i) {
      Bytes group;
      if (c.chords) {
        const int from = i % 2 ? 60 : 70, to = i % 2 ? 70 : 60;
        group = Group({ReleaseNote(0, from), ReleaseNote(0, from + 2), ReleaseNote(0, from + 4), ReleaseNote(1, from),
                       ReleaseNote(1, from + 2), ReleaseNote(1, from + 4), PlayNote(0, to, 100), PlayNote(0, to + 2),
                       PlayNote(0, to + 4), PlayNote(1, to), PlayNote(1, to + 2), PlayNote(1, to + 4)},
                      c.delays[i]);
      } else {
        group = i == 0 ? Group({PlayNote(0, 69, 127)}, c.delays[i]) : Group({MeasureEnd()}, c.delays[i]);
      }
      score.insert(score.end(), group.begin(), group.end());
    }
    const Bytes last = Score({Group({PlayNote(2, 72, 127)}, 1)});
    score.insert(score.end(), last.begin(), last.end());
    const Played played = PlayMus(score);
    const auto on = played.Keys(true);
    ASSERT_GE(on.size(), 2u) << c.what;
    // Interrupts lost to busy groups are made up at each tick of the BIOS's
    // timer (55 ms); those since the last tick are not yet (without making
    // them up, the chords would be 0.7 s late).
    const double tolerance = c.chords ? 0.025 : 1.5 * kInterrupt;
    EXPECT_NEAR(played.Seconds(on.back()) - played.Seconds(on.front()), 2.0, tolerance) << c.what;
  }
}

TEST_F(MusicPlay, FreedoomTracksLastWhatTheirTempoMapsSay) {
  // A short one, whose chords keep the chip busy for longer than an
  // interrupt now and then; MidiToMus.FreedoomTracksLastWhatTheirTempoMapsSay
  // holds the scores of all tracks to their tempo maps.
  const std::map<std::string, testing::MidiLength> lengths = testing::MidiLengths(testing::kFreedoom1);
  for (const char* name : {"D_INTROA"}) {
    std::vector<testing::Lump> lumps;
    for (testing::Lump& lump : testing::ReadLumps(testing::kFreedoom1, name))
      if (lump.name == name) lumps.push_back(lump);
    ASSERT_EQ(lumps.size(), 1u) << name;
    std::vector<int64_t> reads;
    const Played played = PlayLumps(lumps, "", [&](Played&, platform::Machine&) { reads.push_back(Hardware().clock.Now()); });
    // From the first note to the end, where the next key is read.
    ASSERT_GE(reads.size(), 2u) << name;
    ASSERT_FALSE(played.Keys(true).empty()) << name;
    const double firstNote = played.Seconds(played.Keys(true)[0]);
    const double seconds = static_cast<double>(reads[1] - played.powerOn) / kNanosPerSecond - firstNote;
    const testing::MidiLength& expected = lengths.at(name);
    EXPECT_NEAR(seconds, expected.seconds - expected.firstNote, expected.seconds * 0.001) << name;
  }
}

// The box of the piece in the foreground names what the resource is.
TEST_F(MusicPlay, ThePlayingBoxNamesMusOrMidi) {
  const std::string path = (dir_ / "piece.mid").string();
  testing::RunMidiTool("write piece '" + path + "'");
  const Bytes midi = dir_.Read("piece.mid");
  Bytes mus;
  ASSERT_EQ(ConvertMidiToMusResource(midi.data(), midi.size(), mus), MidiToMusResult::kDone);
  const std::pair<Bytes, const char*> cases[] = {{midi, "\263      Now playing MIDI-sound-resource.       \263"},
                                                 {mus, "\263       Now playing MUS-sound-resource.       \263"}};
  for (const auto& [lump, box] : cases) {
    SCOPED_TRACE(box);
    // The row as the player shows it while it waits for ESC.
    std::string row;
    PlayLumps({{"D_TEST", lump}}, "\033", [&row](Played& played, platform::Machine&) {
      played.presenter->onPoll = [&row](platform::Machine& machine) {
        if (row.empty()) row = machine.TextRow(11);
      };
    });
    EXPECT_NE(row.find(box), std::string::npos) << row;
  }
}

TEST_F(MusicPlay, AMidiFileMadeMusPlaysAtItsOwnTiming) {
  // A piece written by mido: a melody and drums over a tempo change.
  const std::string path = (dir_ / "piece.mid").string();
  testing::RunMidiTool("write piece '" + path + "'");
  const Bytes midi = dir_.Read("piece.mid");
  Bytes resource;
  ASSERT_EQ(ConvertMidiToMusResource(midi.data(), midi.size(), resource), MidiToMusResult::kDone);
  std::vector<double> onsets;
  const auto notes = testing::MidiNotes({path});
  for (const testing::NoteEvent& e : notes.at(path))
    if (e.velocity > 0 && (onsets.empty() || e.seconds > onsets.back() + 1e-6)) onsets.push_back(e.seconds);
  ASSERT_GE(onsets.size(), 10u);  // drums and melody meet now and then
  const Played played = PlayLumps({{"D_TEST", resource}});
  // Every key-on belongs to an onset (drums may key two voices), each onset
  // has one, within half a unit and the few milliseconds a chord's writes take.
  const auto on = played.Keys(true);
  ASSERT_GE(on.size(), onsets.size());
  const double start = played.Seconds(on[0]);
  std::vector<bool> heard(onsets.size(), false);
  for (size_t i : on) {
    const double t = played.Seconds(i) - start;
    size_t nearest = 0;
    for (size_t k = 1; k < onsets.size(); ++k)
      if (std::abs(onsets[k] - t) < std::abs(onsets[nearest] - t)) nearest = k;
    EXPECT_NEAR(t, onsets[nearest], 0.008) << i;
    heard[nearest] = true;
  }
  for (size_t k = 0; k < onsets.size(); ++k) EXPECT_TRUE(heard[k]) << onsets[k];
  EXPECT_GT(testing::Peak(played.Left(start, start + onsets.back())), 1000);
}

// The top of the frequency table: notes that sound at 6.2 kHz, with the
// highest block there is, are released like any other.
TEST_F(MusicPlay, TheHighestNotesAreReleased) {
  struct Case {
    int program, note;  // program 0 has no note offset, the ocarina -12
  };
  for (const Case& c : {Case{0, 103}, Case{0, 105}, Case{0, 115}, Case{kOcarina, 127}}) {
    const Played played = PlayMus(Score({Group({SetInstrument(0, c.program), PlayNote(0, c.note, 127)}, 70),
                                         Group({ReleaseNote(0, c.note)}, 140)}));
    const auto on = played.Keys(true);
    ASSERT_EQ(on.size(), 1u) << c.note;
    const auto [reg, value] = played.writes[on[0]];
    EXPECT_EQ(value & 0x1F, 7 << 2 | 3) << c.note;  // block 7, frequency number 1023
    // The note-off keys the same voice off, and nothing keys it on again.
    size_t off = 0;
    for (size_t i : played.Keys(false))
      if (i > on[0] && played.writes[i].first == reg && off == 0) off = i;
    ASSERT_NE(off, 0u) << c.note;
    EXPECT_NEAR(played.Seconds(off) - played.Seconds(on[0]), 70 * kUnit, kInterrupt) << c.note;
  }
}

// A release's note byte holds the note in its low 7 bits, as a play-note's
// does: bit 7 set still releases the note.
TEST_F(MusicPlay, AReleaseWithBit7SetReleasesItsNote) {
  const Played played = PlayMus(Score({Group({SetInstrument(0, kOcarina), PlayNote(0, 60, 127)}, 70),
                                       Group({ReleaseNote(0, 60 | 0x80)}, 140)}));
  const auto on = played.Keys(true);
  ASSERT_EQ(on.size(), 1u);
  size_t off = 0;
  for (size_t i : played.Keys(false))
    if (i > on[0] && played.writes[i].first == played.writes[on[0]].first && off == 0) off = i;
  ASSERT_NE(off, 0u);
  EXPECT_NEAR(played.Seconds(off) - played.Seconds(on[0]), 70 * kUnit, kInterrupt);
}

// A bend down from the lowest note of a block reaches into the block below,
// and a wide bend up within a block past its frequency numbers: either way
// the chip must get a frequency number it holds (10 bits) and the pitch the
// bend asks for, a 64th of a semitone per step.
TEST_F(MusicPlay, BendsAcrossABlockKeepTheirPitch) {
  // The pitch of the frequency number and block a note is keyed on with.
  auto keyedPitch = [this](int note, int wheel) {
    const Played played = PlayMus(Score({Group({SetInstrument(0, kOcarina), Wheel(0, wheel), PlayNote(0, note, 127)}, 20),
                                         Group({ReleaseNote(0, note)}, 10)}));
    const auto on = played.Keys(true);
    EXPECT_EQ(on.size(), 1u);
    if (on.empty()) return 0.0;
    const auto [keyRegister, keyValue] = played.writes[on[0]];
    int low = 0;
    for (size_t i = 0; i < on[0]; ++i)
      if (played.writes[i].first == keyRegister - 0x10) low = played.writes[i].second;
    const int number = low | (keyValue & 3) << 8, block = (keyValue >> 2) & 7;
    return number * 49716.0 / (1 << (20 - block));
  };
  // 43 is the lowest note of block 2 in the frequency table, 54 its highest;
  // 114 is the highest note below the table's top.
  struct Case {
    int note, wheel;
  };
  for (const Case& c : {Case{43, 127}, Case{43, 0}, Case{53, 255}, Case{54, 255}, Case{114, 255}, Case{81, 160}}) {
    SCOPED_TRACE(std::to_string(c.note) + " " + std::to_string(c.wheel));
    const double asked = keyedPitch(c.note, 128) * std::pow(2.0, (c.wheel - 128) / 64.0 / 12);
    // No higher than the top of the table: its highest number in block 7.
    const double wanted = std::min(asked, 1023 * 49716.0 / (1 << 13));
    EXPECT_NEAR(keyedPitch(c.note, c.wheel) / wanted, 1.0, 0.01);
  }
}

TEST_F(MusicPlay, EveryTrackOfFreedoom1Plays) { PlayEveryTrack(testing::kFreedoom1, dir_); }
TEST_F(MusicPlay, EveryTrackOfFreedoom2Plays) { PlayEveryTrack(testing::kFreedoom2, dir_); }

}  // namespace
}  // namespace zeb
