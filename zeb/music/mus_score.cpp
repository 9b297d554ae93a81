#include "zeb/music/mus_score.h"

#include <cstring>

namespace zeb {

namespace {

// MUS controllers 1 to 9 and system events 10 to 14 with their MIDI
// controllers, after the MUS format's description by Vladimir Arnost
// (QMUS, 1995): bank select, modulation, volume, pan, expression, reverb
// depth, chorus depth, sustain pedal, soft pedal; all sounds off, all notes
// off, mono, poly, reset all controllers.
constexpr uint8_t kMidiControllers[15] = {0xFF, 0, 1, 7, 10, 11, 91, 93, 64, 67, 120, 123, 126, 127, 121};

}  // namespace

int MidiControllerOfMus(uint8_t number) {
  if (number == 0 || number >= sizeof kMidiControllers) return -1;
  return kMidiControllers[number];
}

int MusControllerOfMidi(uint8_t controller) {
  for (uint8_t number = 1; number < sizeof kMidiControllers; ++number)
    if (kMidiControllers[number] == controller) return number;
  return -1;
}

bool FindMusScore(const uint8_t* data, size_t size, const uint8_t*& score, size_t& length) {
  if (size < 16 || std::memcmp(data, "MUS\x1a", 4) != 0) return false;
  length = static_cast<size_t>(data[4] | data[5] << 8);
  const size_t offset = static_cast<size_t>(data[6] | data[7] << 8);
  if (offset > size || length > size - offset) return false;
  score = data + offset;
  return true;
}

bool MusScoreReader::Take(uint8_t& byte) {
  if (p_ >= end_) return false;
  byte = *p_++;
  return true;
}

bool MusScoreReader::Next(MusEvent& event) {
  if (ended_) return false;
  ended_ = true;  // until the event is read whole
  uint8_t byte = 0;
  if (!Take(byte)) return false;
  event = MusEvent{};
  event.type = (byte >> 4) & 7;
  event.channel = byte & 0x0F;
  const bool last = (byte & 0x80) != 0;
  switch (event.type) {
    case kMusRelease:
      // The note in the low 7 bits, as for play-note; bit 7 means nothing.
      if (!Take(event.a)) return false;
      event.a &= 0x7F;
      break;
    case kMusWheel:
    case kMusSystem:
      if (!Take(event.a)) return false;
      break;
    case kMusPlay:
      if (!Take(event.a)) return false;
      event.hasVolume = (event.a & 0x80) != 0;
      event.a &= 0x7F;
      if (event.hasVolume && !Take(event.b)) return false;
      break;
    case kMusController:
      if (!Take(event.a) || !Take(event.b)) return false;
      break;
    case kMusEnd: return true;
    default: break;
  }
  if (last) {
    // As the player reads a delay: any number of bytes, 32 bits kept.
    do {
      if (!Take(byte)) return false;
      event.delayAfter = event.delayAfter * 128 + (byte & 0x7F);
    } while (byte & 0x80);
  }
  ended_ = false;
  return true;
}

}  // namespace zeb
