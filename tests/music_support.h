// Helpers of the music tests: lumps of Freedoom read straight from the file,
// and a walker that checks a MUS score's structure without the player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeb::testing {

struct Lump {
  std::string name;
  std::vector<uint8_t> data;
};

// Every lump of a WAD whose name begins with prefix, in directory order.
std::vector<Lump> ReadLumps(const std::string& wad, const std::string& prefix);

// What a structurally sound MUS score contains.
struct ScoreSummary {
  bool wellFormed = false;  // every event complete, ends with the end event
  int notesOn = 0;
  int notesOff = 0;
  int groups = 0;
  uint64_t delayUnits = 0;      // sum of all delays
  uint64_t interrupts = 0;      // the player's clock interrupts: 7.5 per unit, truncated per delay
  std::vector<int> channels;    // channels that play notes, sorted, once each
};
ScoreSummary WalkScore(const std::vector<uint8_t>& score);

// A MUS resource with its 16-byte header around score bytes.
std::vector<uint8_t> MusResource(const std::vector<uint8_t>& score);

}  // namespace zeb::testing

namespace zeb::testing {

// The frequency between low and high (Hz) where the signal is strongest,
// found by scanning with the Goertzel filter in steps of step Hz.
double StrongestFrequency(const std::vector<double>& samples, double rate, double low, double high,
                          double step = 0.5);

}  // namespace zeb::testing
