// Music out and in on arbitrary files: a MUS resource written as MIDI, a
// MIDI file made a MUS resource, and what either gives converted back. An
// input that is neither is taken as a bare score behind a MUS header. Any
// MIDI file the writer makes must read again, into a score that ends with a
// plain end event.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zeb/music/midi_to_mus.h"
#include "zeb/music/mus_to_midi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> input(data, data + size);
  if (zeb::IsMidiFile(data, size)) {
    std::vector<uint8_t> resource;
    if (zeb::ConvertMidiToMusResource(data, size, resource) != zeb::MidiToMusResult::kDone) return 0;
    input = resource;
  } else if (size < 4 || std::memcmp(data, "MUS\x1a", 4) != 0) {
    const size_t length = std::min<size_t>(size, 0xFFFF);
    input = {'M', 'U', 'S', 0x1A, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), 16, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    input.insert(input.end(), data, data + length);
  }
  std::vector<uint8_t> midi, score;
  if (!zeb::ConvertMusToMidi(input.data(), input.size(), midi)) {
    if (!midi.empty()) std::abort();
    return 0;
  }
  if (!zeb::ConvertMidiToMus(midi.data(), midi.size(), score)) std::abort();
  // A score ends with the end event, and no delay follows it.
  if (score.empty() || score.back() != 0x60) std::abort();
  return 0;
}
