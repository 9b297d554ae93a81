// Helpers of the music tests: lumps of Freedoom read straight from the file,
// and a walker that checks a MUS score's structure without the player.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/browser_support.h"

namespace zeb::testing {

// Every lump of a WAD whose name begins with prefix, in directory order.
std::vector<Lump> ReadLumps(const std::string& wad, const std::string& prefix);

// What a structurally sound MUS score contains.
struct ScoreSummary {
  bool wellFormed = false;  // every event complete, ends with the end event and no delay
  int notesOn = 0;
  int notesOff = 0;
  int groups = 0;
  uint64_t delayUnits = 0;      // sum of all delays
  uint64_t interrupts = 0;      // the player's clock interrupts: 1024/140 per unit, one for a delay of 0
  std::vector<int> channels;    // channels that play notes, sorted, once each
};
ScoreSummary WalkScore(const std::vector<uint8_t>& score);

// A MUS resource with its 16-byte header around score bytes.
std::vector<uint8_t> MusResource(const std::vector<uint8_t>& score);

// Runs tests/tools/midi_tool.py (mido) with the arguments; its standard
// output, empty when it fails.
std::string RunMidiTool(const std::string& arguments);
// Every MIDI music lump of a WAD as mido reads it: seconds to the end of
// its longest track and to its first note, by its tempo map.
struct MidiLength {
  double seconds = 0;
  double firstNote = 0;
};
std::map<std::string, MidiLength> MidiLengths(const std::string& wad);

// A note starting or ending (velocity 0), at seconds from the start, on a
// MIDI channel.
struct NoteEvent {
  double seconds = 0;
  int channel = 0, note = 0, velocity = 0;
};
// The note events of MIDI files as mido reads them, by file.
std::map<std::string, std::vector<NoteEvent>> MidiNotes(const std::vector<std::string>& files);
// The note events a MUS score plays, read independently of the player:
// 140 units a second, volumes carried per channel from 100, the MUS
// channels on their MIDI channels (15 on 9, 9 to 14 on 10 to 15).
std::vector<NoteEvent> ScoreNotes(const std::vector<uint8_t>& score);
// Both sorted the same way, for comparing.
void SortNotes(std::vector<NoteEvent>& notes);

}  // namespace zeb::testing

namespace zeb::testing {

// The frequency between low and high (Hz) where the signal is strongest,
// found by scanning with the Goertzel filter in steps of step Hz.
double StrongestFrequency(const std::vector<double>& samples, double rate, double low, double high,
                          double step = 0.5);

}  // namespace zeb::testing

namespace zeb::testing {

// A 16-bit PCM WAV file; empty samples when the file is not one.
struct Recording {
  int channels = 0;
  int rate = 0;
  std::vector<int16_t> samples;  // interleaved
  // One channel's samples from frame first to frame last (exclusive).
  std::vector<double> Channel(int channel, size_t first = 0, size_t last = SIZE_MAX) const;
  size_t frames() const { return channels ? samples.size() / channels : 0; }
};
Recording ReadRecording(const std::string& path);

// The largest absolute sample of a stretch.
double Peak(const std::vector<double>& samples);

}  // namespace zeb::testing

namespace zeb::testing {

// Power of the signal at one frequency (Goertzel).
double PowerAt(const std::vector<double>& samples, double rate, double frequency);

}  // namespace zeb::testing
