// MUS resources written as standard MIDI files and MIDI files as whole MUS
// resources, read back with an independent MIDI reader (mido).
#include "zeb/music/mus_to_midi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "tests/driver.h"
#include "tests/music_support.h"
#include "zeb/music/midi_to_mus.h"

namespace zeb {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToMidi(const Bytes& score) {
  Bytes midi;
  const Bytes resource = testing::MusResource(score);
  EXPECT_TRUE(ConvertMusToMidi(resource.data(), resource.size(), midi));
  return midi;
}

// The track's events behind the header and the tempo event, without the
// end of the track.
Bytes TrackEvents(const Bytes& midi) {
  const size_t first = 14 + 8 + 7;
  if (midi.size() < first + 4) return {};
  return Bytes(midi.begin() + first, midi.end() - 4);
}

TEST(MusToMidi, HeaderTempoAndEndMakeOneTrackOf140TicksASecond) {
  const Bytes midi = ToMidi({0xE0});
  const Bytes expected = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 70,  // format 0, one track, 70 per quarter
                          'M', 'T', 'r', 'k', 0, 0, 0, 11,
                          0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20,  // 500,000 microseconds per quarter
                          0, 0xFF, 0x2F, 0};
  EXPECT_EQ(midi, expected);
}

TEST(MusToMidi, EventsMapToMidiEvents) {
  struct Case {
    const char* what;
    Bytes score;     // ends with the end event
    Bytes expected;  // track events between the tempo and the end
  };
  const Case cases[] = {
      {"note with volume", {0x93, 60 | 0x80, 90, 5, 0x03, 60, 0xE0}, {0, 0x93, 60, 90, 5, 0x83, 60, 64}},
      {"volume carried, 100 at first", {0x11, 60, 0x11, 61 | 0x80, 30, 0x91, 62, 0, 0xE0}, {0, 0x91, 60, 100, 0, 0x91, 61, 30, 0, 0x91, 62, 30}},
      {"volume carried per channel", {0x10, 60 | 0x80, 90, 0x11, 61, 0x90, 62, 0, 0xE0}, {0, 0x90, 60, 90, 0, 0x91, 61, 100, 0, 0x90, 62, 90}},
      {"release takes the low 7 bits of its note", {0x90, 60, 5, 0x80, 60 | 0x80, 0, 0xE0}, {0, 0x90, 60, 100, 5, 0x80, 60, 64}},
      {"percussion on 9", {0x9F, 36 | 0x80, 127, 0, 0xE0}, {0, 0x99, 36, 127}},
      {"channels 9 to 14 on 10 to 15", {0x19, 40, 0x9E, 41, 0, 0xE0}, {0, 0x9A, 40, 100, 0, 0x9F, 41, 100}},
      {"wheel", {0x20, 0, 0x20, 128, 0xA0, 255, 0, 0xE0}, {0, 0xE0, 0, 0, 0, 0xE0, 0, 0x40, 0, 0xE0, 0x40, 0x7F}},
      {"instrument to program change", {0xC2, 0, 79, 0, 0xE0}, {0, 0xC2, 79}},
      {"controllers", {0x40, 1, 2, 0x40, 2, 3, 0x40, 3, 4, 0x40, 4, 5, 0x40, 5, 6, 0x40, 6, 7, 0x40, 7, 8, 0x40, 8, 9, 0xC0, 9, 10, 0, 0xE0},
       {0, 0xB0, 0, 2, 0, 0xB0, 1, 3, 0, 0xB0, 7, 4, 0, 0xB0, 10, 5, 0, 0xB0, 11, 6, 0, 0xB0, 91, 7, 0, 0xB0, 93, 8, 0, 0xB0, 64, 9, 0, 0xB0, 67, 10}},
      {"system events", {0x30, 10, 0x30, 11, 0x30, 12, 0x30, 13, 0xB0, 14, 0, 0xE0},
       {0, 0xB0, 120, 0, 0, 0xB0, 123, 0, 0, 0xB0, 126, 0, 0, 0xB0, 127, 0, 0, 0xB0, 121, 0}},
      {"unknown controller, system event and measure end left out", {0x40, 10, 5, 0x30, 3, 0xD0, 0, 0xE0}, {}},
      {"long delay", {0x90, 60, 0x81, 0x80, 0x00, 0x00, 60, 0xE0}, {0, 0x90, 60, 100, 0x81, 0x80, 0x00, 0x80, 60, 64}},
  };
  for (const Case& c : cases) EXPECT_EQ(TrackEvents(ToMidi(c.score)), c.expected) << c.what;
}

TEST(MusToMidi, DamagedResources) {
  Bytes midi;
  Bytes outside = testing::MusResource({0x90, 60, 0, 0xE0});
  outside[4] = 0xFF;  // the score would pass the end
  // Also scores that break off in their first event or its delay: nothing
  // of them can be written.
  const Bytes refused[] = {Bytes{'M', 'U', 'S', 0x1A, 0, 0}, Bytes(20, 0), outside,
                           testing::MusResource({0x90, 0xBC, 0x64, 0xFF, 0xFF}), testing::MusResource({0x90, 60, 0x85}),
                           testing::MusResource({0x10}), testing::MusResource({})};
  for (const Bytes& data : refused) {
    EXPECT_FALSE(ConvertMusToMidi(data.data(), data.size(), midi));
    EXPECT_TRUE(midi.empty());
  }
  // A score that breaks off inside a later event or delay, or has no end:
  // what is there goes out, and the track ends.
  for (const Bytes& score : {Bytes{0x10, 60, 0x90}, Bytes{0x10, 60, 0x90, 61, 0x85}, Bytes{0x90, 60, 3}}) {
    const Bytes resource = testing::MusResource(score);
    ASSERT_TRUE(ConvertMusToMidi(resource.data(), resource.size(), midi));
    const Bytes end = {0xFF, 0x2F, 0};
    EXPECT_TRUE(std::equal(end.begin(), end.end(), midi.end() - 3));
    const size_t length = static_cast<size_t>(midi[18]) << 24 | midi[19] << 16 | midi[20] << 8 | midi[21];
    EXPECT_EQ(midi.size(), 14 + 8 + length);
    const Bytes events = TrackEvents(midi);
    EXPECT_EQ(Bytes(events.begin(), events.begin() + std::min<size_t>(events.size(), 4)), (Bytes{0, 0x90, 60, 100}));
  }
}

TEST(MidiToMusResource, HeaderTellsChannelsAndInstruments) {
  // Program 79 on channel 0, notes on 0, 11 (score channel 10) and drums.
  const Bytes midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 19,
                      0, 0xC0, 79, 0, 0x90, 60, 100, 0, 0x9B, 61, 100, 0, 0x99, 38, 100, 0, 0xFF, 0x2F, 0};
  Bytes resource;
  ASSERT_EQ(ConvertMidiToMusResource(midi.data(), midi.size(), resource), MidiToMusResult::kDone);
  Bytes score;
  ASSERT_TRUE(ConvertMidiToMus(midi.data(), midi.size(), score));
  const Bytes header = {'M', 'U', 'S', 0x1A, static_cast<uint8_t>(score.size()), 0, 22, 0, 1, 0, 1, 0, 3, 0, 0, 0,
                        0, 0, 79, 0, 138, 0};  // instruments 0, 79 and percussion 100 + 38
  ASSERT_EQ(resource.size(), header.size() + score.size());
  EXPECT_EQ(Bytes(resource.begin(), resource.begin() + 22), header);
  EXPECT_EQ(Bytes(resource.begin() + 22, resource.end()), score);
}

TEST(MidiToMusResource, WhatMusCannotHoldIsRefused) {
  testing::ScratchDir dir;
  struct Case {
    const char* kind;
    MidiToMusResult result;
  };
  for (const Case& c : {Case{"piece", MidiToMusResult::kDone}, Case{"format2", MidiToMusResult::kFormat2},
                        Case{"ports", MidiToMusResult::kTooManyChannels}, Case{"long", MidiToMusResult::kTooLong}}) {
    const std::string path = (dir / (std::string(c.kind) + ".mid")).string();
    testing::RunMidiTool(std::string("write ") + c.kind + " '" + path + "'");
    const Bytes midi = dir.Read(std::string(c.kind) + ".mid");
    ASSERT_FALSE(midi.empty()) << c.kind;
    Bytes resource = {1};
    EXPECT_EQ(ConvertMidiToMusResource(midi.data(), midi.size(), resource), c.result) << c.kind;
    EXPECT_EQ(resource.empty(), c.result != MidiToMusResult::kDone) << c.kind;
  }
}

TEST(MidiToMus, ChannelsOfASecondPortTakeFreeScoreChannels) {
  // Port 0 plays channels 0 and 1, port 1 channels 0 and 9 (drums).
  const Bytes midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96,
                      'M', 'T', 'r', 'k', 0, 0, 0, 17, 0, 0xFF, 0x21, 1, 0, 0, 0x90, 60, 100, 0, 0x91, 61, 100, 0, 0xFF, 0x2F, 0,
                      'M', 'T', 'r', 'k', 0, 0, 0, 20, 0, 0xFF, 0x21, 1, 1, 0, 0xC0, 5, 0, 0x90, 62, 100, 0, 0x99, 38, 100, 0, 0xFF, 0x2F, 0};
  Bytes score;
  ASSERT_TRUE(ConvertMidiToMus(midi.data(), midi.size(), score));
  // Port 1's channel 0 becomes score channel 2, its drums stay percussion.
  EXPECT_EQ(score, (Bytes{0x10, 60 | 0x80, 100, 0x11, 61 | 0x80, 100, 0x42, 0, 5, 0x12, 62 | 0x80, 100, 0x9F, 38 | 0x80, 100, 0, 0x60}));
}

// A few pieces of both Freedoom IWADs for the reader in Python, which
// takes a few seconds for each.
bool Sampled(const std::string& name) {
  for (const char* sample : {"D_INTROA", "D_E1M8", "D_VICTOR", "D_RUNNIN", "D_DEAD2", "D_DDTBL3"})
    if (name == sample) return true;
  return false;
}

// Every piece of Freedoom as MUS, out as MIDI and back: the MIDI made into
// MUS again gives the same score, and mido reads the same notes at the same
// times as the score plays.
TEST(MusToMidi, FreedoomMusicGoesOutAsMidiAndBack) {
  testing::ScratchDir dir;
  std::map<std::string, Bytes> scores;
  std::vector<std::string> files;
  for (const char* wad : {testing::kFreedoom1, testing::kFreedoom2}) {
    for (const testing::Lump& lump : testing::ReadLumps(wad, "D_")) {
      Bytes resource, midi, again;
      ASSERT_EQ(ConvertMidiToMusResource(lump.data.data(), lump.data.size(), resource), MidiToMusResult::kDone) << lump.name;
      ASSERT_TRUE(ConvertMusToMidi(resource.data(), resource.size(), midi)) << lump.name;
      ASSERT_EQ(ConvertMidiToMusResource(midi.data(), midi.size(), again), MidiToMusResult::kDone) << lump.name;
      EXPECT_EQ(again, resource) << lump.name;
      if (!Sampled(lump.name)) continue;
      const std::string file = (dir / (lump.name + ".mid")).string();
      dir.Write(lump.name + ".mid", midi);
      files.push_back(file);
      scores[file] = Bytes(resource.begin() + (resource[6] | resource[7] << 8), resource.end());
    }
  }
  ASSERT_EQ(files.size(), 6u);
  const auto read = testing::MidiNotes(files);
  for (const std::string& file : files) {
    std::vector<testing::NoteEvent> expected = testing::ScoreNotes(scores[file]);
    ASSERT_EQ(read.count(file), 1u) << file;
    std::vector<testing::NoteEvent> got = read.at(file);
    ASSERT_EQ(got.size(), expected.size()) << file;
    testing::SortNotes(got);
    testing::SortNotes(expected);
    int wrong = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      if (std::abs(got[i].seconds - expected[i].seconds) > 0.5 / 140 || got[i].channel != expected[i].channel ||
          got[i].note != expected[i].note || got[i].velocity != expected[i].velocity)
        ++wrong;
    }
    EXPECT_EQ(wrong, 0) << file;
  }
}

// The MIDI lumps themselves (which F3 copies unchanged) against the score
// the player makes of them: the same notes, each within one tick.
TEST(MidiToMus, FreedoomMidiNotesAreTheScoreNotes) {
  testing::ScratchDir dir;
  std::map<std::string, Bytes> scores;
  std::vector<std::string> files;
  std::vector<testing::Lump> lumps = testing::ReadLumps(testing::kFreedoom1, "D_");
  for (testing::Lump& lump : testing::ReadLumps(testing::kFreedoom2, "D_")) lumps.push_back(lump);
  for (const testing::Lump& lump : lumps) {
    if (!Sampled(lump.name)) continue;
    Bytes score;
    ASSERT_TRUE(ConvertMidiToMus(lump.data.data(), lump.data.size(), score)) << lump.name;
    const std::string file = (dir / (lump.name + ".mid")).string();
    dir.Write(lump.name + ".mid", lump.data);
    files.push_back(file);
    scores[file] = score;
  }
  ASSERT_EQ(files.size(), 6u);
  const auto read = testing::MidiNotes(files);
  for (const std::string& file : files) {
    // Each note's starts and ends, in order.
    std::map<std::tuple<int, int, bool>, std::vector<double>> got, expected;
    for (const testing::NoteEvent& e : read.at(file)) got[{e.channel, e.note, e.velocity > 0}].push_back(e.seconds);
    for (const testing::NoteEvent& e : testing::ScoreNotes(scores[file]))
      expected[{e.channel, e.note, e.velocity > 0}].push_back(e.seconds);
    ASSERT_EQ(got.size(), expected.size()) << file;
    int wrong = 0;
    for (const auto& [key, times] : got) {
      const std::vector<double>& other = expected[key];
      if (times.size() != other.size()) {
        ++wrong;
        continue;
      }
      for (size_t i = 0; i < times.size(); ++i) wrong += std::abs(times[i] - other[i]) > 1.0 / 140;
    }
    EXPECT_EQ(wrong, 0) << file;
  }
}

}  // namespace
}  // namespace zeb
