#include "zeb/music/midi_to_mus.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/driver.h"
#include "tests/music_support.h"

namespace zeb {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Header(int format, int tracks, int division) {
  return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<uint8_t>(format), 0, static_cast<uint8_t>(tracks),
          static_cast<uint8_t>(division >> 8), static_cast<uint8_t>(division)};
}

// A track chunk; its length can be told to lie.
Bytes Track(const Bytes& events, long claimedLength = -1) {
  const uint32_t length = claimedLength < 0 ? static_cast<uint32_t>(events.size()) : static_cast<uint32_t>(claimedLength);
  Bytes chunk = {'M', 'T', 'r', 'k', static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                 static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  chunk.insert(chunk.end(), events.begin(), events.end());
  return chunk;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

Bytes Convert(const Bytes& midi) {
  Bytes score;
  EXPECT_TRUE(ConvertMidiToMus(midi.data(), midi.size(), score));
  return score;
}

// 96 ticks per quarter note at the default 120 beats per minute: 192 ticks a
// second. Half a second is 70 units of 1/140 s.
TEST(MidiToMus, NoteOnAndOffWithRunningStatusAndDelays) {
  const Bytes midi = Cat({Header(0, 1, 96), Track({0x00, 0x90, 60, 100, 0x60, 60, 0x00, 0x00, 0xFF, 0x2F, 0x00})});
  EXPECT_EQ(Convert(midi), (Bytes{0x90, 60 | 0x80, 100, 70, 0x80, 60, 0x00, 0x60}));
}

TEST(MidiToMus, EventsMapToScoreEvents) {
  struct Case {
    const char* what;
    Bytes event;     // at tick 0, followed by the end of the track
    Bytes expected;  // the score's first group, without its delay
  };
  const Case cases[] = {
      {"drums to the percussion channel", {0x99, 36, 90}, {0x9F, 36 | 0x80, 90}},
      {"channel 10 to 9", {0x9A, 40, 90}, {0x99, 40 | 0x80, 90}},
      {"channel 15 to 14", {0x9F, 40, 90}, {0x9E, 40 | 0x80, 90}},
      {"channel 3 stays", {0x93, 40, 90}, {0x93, 40 | 0x80, 90}},
      {"note off", {0x82, 40, 64}, {0x82, 40}},
      {"note on with velocity 0", {0x92, 40, 0}, {0x82, 40}},
      {"program change to controller 0", {0xC4, 30}, {0xC4, 0, 30}},
      {"volume to controller 3", {0xB1, 7, 99}, {0xC1, 3, 99}},
      {"pan to controller 4", {0xB1, 10, 20}, {0xC1, 4, 20}},
      {"sustain pedal to controller 8", {0xB1, 64, 127}, {0xC1, 8, 127}},
      {"all notes off to system event 11", {0xB2, 123, 0}, {0xB2, 11}},
      {"pitch bend centre", {0xE0, 0x00, 0x40}, {0xA0, 128}},
      {"pitch bend top", {0xE0, 0x7F, 0x7F}, {0xA0, 255}},
      {"pitch bend bottom", {0xE0, 0x00, 0x00}, {0xA0, 0}},
  };
  for (const Case& c : cases) {
    Bytes events = {0x00};
    events.insert(events.end(), c.event.begin(), c.event.end());
    events.insert(events.end(), kEndOfTrack.begin(), kEndOfTrack.end());
    Bytes expected = c.expected;
    expected.push_back(0x00);  // the end follows at once
    expected.push_back(0x60);
    EXPECT_EQ(Convert(Cat({Header(0, 1, 96), Track(events)})), expected) << c.what;
  }
}

TEST(MidiToMus, IgnoredEventsAndSysExLeaveOnlyTheEnd) {
  // A controller MUS has not, aftertouch, a SysEx message and a text meta event.
  const Bytes events = {0x00, 0xB0, 70, 127, 0x00, 0xD0, 5, 0x00, 0xA0, 60, 5, 0x00, 0xF0, 0x03, 1, 2, 0xF7,
                        0x00, 0xFF, 0x01, 0x02, 'h', 'i', 0x00, 0x90, 62, 80, 0x00, 0xFF, 0x2F, 0x00};
  EXPECT_EQ(Convert(Cat({Header(0, 1, 96), Track(events)})), (Bytes{0x90, 62 | 0x80, 80, 0x00, 0x60}));
}

TEST(MidiToMus, TempoChangesAndTracksOfFormat1AreMerged) {
  // Conductor track: 250,000 microseconds per quarter from the start, then
  // 1,000,000 from tick 96. Notes in a second track at ticks 0, 96 and 192.
  const Bytes conductor = {0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,
                           0x00, 0xFF, 0x2F, 0x00};
  const Bytes notes = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x60, 0x90, 62, 100, 0x00, 0xFF, 0x2F, 0x00};
  const Bytes score = Convert(Cat({Header(1, 2, 96), Track(conductor), Track(notes)}));
  // 0.25 s = 35 units; then 1 s = 140 more.
  EXPECT_EQ(score, (Bytes{0x90, 60 | 0x80, 100, 35, 0x80, 60, 0x81, 0x0C, 0x90, 62 | 0x80, 100, 0x00, 0x60}));
}

TEST(MidiToMus, TimeCodeDivisionCountsTicksPerSecond) {
  // 25 frames of 40 ticks: 1,000 ticks a second; the note lasts one second.
  const Bytes score = Convert(Cat({Header(0, 1, 0xE728), Track({0x00, 0x90, 60, 100, 0x87, 0x68, 0x80, 60, 0,
                                                                0x00, 0xFF, 0x2F, 0x00})}));
  EXPECT_EQ(score, (Bytes{0x90, 60 | 0x80, 100, 0x81, 0x0C, 0x80, 60, 0x00, 0x60}));
}

TEST(MidiToMus, SilenceBeforeTheFirstNoteAndAfterTheLastIsKept) {
  // First note after one second, end of track one second after its release.
  const Bytes score = Convert(Cat({Header(0, 1, 0xE728), Track({0x87, 0x68, 0x90, 60, 100, 0x00, 0x80, 60, 0,
                                                                0x87, 0x68, 0xFF, 0x2F, 0x00})}));
  const testing::ScoreSummary summary = testing::WalkScore(score);
  ASSERT_TRUE(summary.wellFormed);
  EXPECT_EQ(summary.notesOn, 1);
  EXPECT_NEAR(static_cast<double>(summary.interrupts), 2048.0, 8.0);
}

TEST(MidiToMus, ShortDelaysDoNotDriftOverAPiece) {
  // 2,000 notes 10 ms apart (1.4 units): rounding each delay on its own
  // would lose or gain seconds; the piece must last 20 s.
  Bytes events;
  for (int i = 0; i < 2000; ++i) {
    const Bytes note = {0x00, 0x90, 60, 100, 10, 0x80, 60, 0};
    events.insert(events.end(), note.begin(), note.end());
  }
  events.insert(events.end(), kEndOfTrack.begin(), kEndOfTrack.end());
  const testing::ScoreSummary summary = testing::WalkScore(Convert(Cat({Header(0, 1, 0xE728), Track(events)})));
  ASSERT_TRUE(summary.wellFormed);
  EXPECT_EQ(summary.notesOn, 2000);
  EXPECT_NEAR(static_cast<double>(summary.interrupts), 20480.0, 8.0);
}

TEST(MidiToMus, DamagedFilesEndCleanly) {
  Bytes score;
  // Not MIDI, format 2, division 0, no track at all: refused.
  const Bytes refused[] = {
      {'M', 'U', 'S', 0x1A, 0, 0, 0, 0},
      Cat({Header(2, 1, 96), Track({0x00, 0x90, 60, 100})}),
      Cat({Header(0, 1, 0), Track({0x00, 0x90, 60, 100})}),
      Header(0, 1, 96),
      Bytes{'M', 'T', 'h', 'd', 0, 0},
  };
  for (const Bytes& data : refused) {
    EXPECT_FALSE(ConvertMidiToMus(data.data(), data.size(), score));
    EXPECT_TRUE(score.empty());
  }
  // Tracks that cannot be read from their first event leave nothing to
  // play: refused too, not made a silent score.
  struct Unreadable {
    const char* what;
    Bytes midi;
  };
  const Unreadable unreadable[] = {
      {"running status without a status", Cat({Header(0, 1, 96), Track({0x00, 60, 100, 0x00, 0xFF, 0x2F, 0x00})})},
      {"cut inside the first event", Cat({Header(0, 1, 96), Track({0x00, 0x90, 60})})},
      {"sysex longer than the file", Cat({Header(0, 1, 96), Track({0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 1, 2, 0xF7})})},
      {"meta event longer than the file", Cat({Header(0, 1, 96), Track({0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 'a', 0x00, 0x90, 60, 100})})},
      {"delta time of five bytes", Cat({Header(0, 1, 96), Track({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00})})},
      {"stray timing clock", Cat({Header(0, 1, 96), Track({0x00, 0xF8, 0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00})})},
      {"tempo track read, notes track not",
       Cat({Header(1, 2, 96), Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00}), Track({0x00, 0x90})})},
  };
  for (const Unreadable& c : unreadable) {
    score = {1};
    EXPECT_FALSE(ConvertMidiToMus(c.midi.data(), c.midi.size(), score)) << c.what;
    EXPECT_TRUE(score.empty()) << c.what;
    Bytes resource = {1};
    EXPECT_EQ(ConvertMidiToMusResource(c.midi.data(), c.midi.size(), resource), MidiToMusResult::kNotMidi) << c.what;
    EXPECT_TRUE(resource.empty()) << c.what;
  }
  // An intact file without a note is what it says: a silent score.
  const Bytes empty = Cat({Header(0, 1, 96), Track(kEndOfTrack)});
  ASSERT_TRUE(ConvertMidiToMus(empty.data(), empty.size(), score));
  EXPECT_EQ(score, Bytes{0x60});
  // A track that claims more than the file holds, one cut inside an event,
  // one cut inside a delta time, data bytes without a status: what is there
  // plays, and the score ends.
  const Bytes playable[] = {
      Cat({Header(0, 1, 96), Track({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}, 100000)}),
      Cat({Header(0, 1, 96), Track({0x00, 0x90, 60, 100, 0x60, 0x80, 60})}),
      Cat({Header(0, 1, 96), Track({0x00, 0x90, 60, 100, 0x81, 0x82})}),
      Cat({Header(0, 1, 96), Track({0x00, 0x90, 60, 100, 0x00, 0xFF, 0x51, 0x7F})}),
      Cat({Header(1, 2, 96), Track({0x00, 60, 100}), Track({0x00, 0x90, 60, 100})}),
  };
  for (const Bytes& data : playable) {
    ASSERT_TRUE(ConvertMidiToMus(data.data(), data.size(), score));
    const testing::ScoreSummary summary = testing::WalkScore(score);
    EXPECT_TRUE(summary.wellFormed);
    EXPECT_EQ(summary.notesOn, 1);
  }
}

TEST(MidiToMus, EveryFreedoomTrackConverts) {
  int tracks = 0;
  for (const char* wad : {testing::kFreedoom1, testing::kFreedoom2}) {
    for (const testing::Lump& lump : testing::ReadLumps(wad, "D_")) {
      ++tracks;
      Bytes score;
      ASSERT_TRUE(ConvertMidiToMus(lump.data.data(), lump.data.size(), score)) << lump.name;
      const testing::ScoreSummary summary = testing::WalkScore(score);
      EXPECT_TRUE(summary.wellFormed) << lump.name;
      EXPECT_GT(summary.notesOn, 50) << lump.name;
      // Notes are released as often as they start (a few stay held at most).
      EXPECT_NEAR(summary.notesOff, summary.notesOn, summary.notesOn / 20 + 2) << lump.name;
      const double seconds = static_cast<double>(summary.interrupts) / kMusInterruptsPerSecond;
      EXPECT_GT(seconds, 5) << lump.name;
      EXPECT_LT(seconds, 900) << lump.name;
    }
  }
  EXPECT_EQ(tracks, 32 + 35);
}

TEST(MidiToMus, FreedoomTracksLastWhatTheirTempoMapsSay) {
  int tracks = 0;
  for (const char* wad : {testing::kFreedoom1, testing::kFreedoom2}) {
    const std::map<std::string, testing::MidiLength> lengths = testing::MidiLengths(wad);
    for (const testing::Lump& lump : testing::ReadLumps(wad, "D_")) {
      ASSERT_EQ(lengths.count(lump.name), 1u) << lump.name;
      Bytes score;
      ASSERT_TRUE(ConvertMidiToMus(lump.data.data(), lump.data.size(), score)) << lump.name;
      const testing::ScoreSummary summary = testing::WalkScore(score);
      const double seconds = static_cast<double>(summary.interrupts) / kMusInterruptsPerSecond;
      const double expected = lengths.at(lump.name).seconds;
      EXPECT_NEAR(seconds, expected, expected * 0.001) << lump.name;
      ++tracks;
    }
  }
  EXPECT_EQ(tracks, 32 + 35);
}

}  // namespace
}  // namespace zeb
