#include "zeb/music/midi_to_mus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace zeb {
namespace {

// MUS event types.
constexpr uint8_t kMusRelease = 0;
constexpr uint8_t kMusPlay = 1;
constexpr uint8_t kMusWheel = 2;
constexpr uint8_t kMusIgnored = 5;
constexpr uint8_t kMusController = 4;
constexpr uint8_t kMusEnd = 6;
constexpr uint8_t kLastInGroup = 0x80;

// Longest delay written: four bytes, as readers of MUS take them.
constexpr uint32_t kMaxDelay = (1u << 28) - 1;
constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter note

enum class Kind : uint8_t { kNoteOff, kNoteOn, kController, kProgram, kWheel, kTempo };

struct MidiEvent {
  uint64_t tick;
  uint32_t track;
  Kind kind;
  uint8_t channel;
  uint8_t a;
  uint8_t b;
  uint32_t tempo;
};

uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// A variable-length number of at most four bytes; false when it runs off.
bool ReadVarLength(const uint8_t* data, size_t end, size_t& pos, uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos >= end) return false;
    const uint8_t byte = data[pos++];
    value = value << 7 | (byte & 0x7F);
    if ((byte & 0x80) == 0) return true;
  }
  return true;  // a longer number stops after four bytes, as readers do
}

// Reads one track's events; returns the tick where the track ends.
uint64_t ReadTrack(const uint8_t* data, size_t pos, size_t end, uint32_t track, std::vector<MidiEvent>& events) {
  uint64_t tick = 0;
  uint8_t running = 0;
  while (pos < end) {
    uint32_t delta = 0;
    if (!ReadVarLength(data, end, pos, delta) || pos >= end) break;
    tick += delta;
    uint8_t status = data[pos];
    if (status & 0x80) {
      ++pos;
    } else {
      if (running == 0) break;  // data without a status: the track is damaged
      status = running;
    }
    if (status < 0xF0) {
      running = status;
      const uint8_t type = status >> 4;
      const size_t needed = (type == 0xC || type == 0xD) ? 1 : 2;
      if (end - pos < needed) break;
      const uint8_t a = data[pos] & 0x7F;
      const uint8_t b = needed == 2 ? data[pos + 1] & 0x7F : 0;
      pos += needed;
      MidiEvent event{tick, track, Kind::kNoteOff, static_cast<uint8_t>(status & 0x0F), a, b, 0};
      switch (type) {
        case 0x8: break;
        case 0x9: event.kind = b == 0 ? Kind::kNoteOff : Kind::kNoteOn; break;
        case 0xB: event.kind = Kind::kController; break;
        case 0xC: event.kind = Kind::kProgram; break;
        case 0xE: event.kind = Kind::kWheel; break;
        default: continue;  // key and channel pressure have no score event
      }
      events.push_back(event);
    } else if (status == 0xF0 || status == 0xF7) {
      uint32_t length = 0;
      if (!ReadVarLength(data, end, pos, length) || end - pos < length) break;
      pos += length;
    } else if (status == 0xFF) {
      if (pos >= end) break;
      const uint8_t type = data[pos++];
      uint32_t length = 0;
      if (!ReadVarLength(data, end, pos, length) || end - pos < length) break;
      if (type == 0x2F) break;
      if (type == 0x51 && length >= 3) {
        const uint32_t tempo = static_cast<uint32_t>(data[pos]) << 16 | data[pos + 1] << 8 | data[pos + 2];
        events.push_back({tick, track, Kind::kTempo, 0, 0, 0, tempo});
      }
      pos += length;
    } else {
      break;  // system common bytes do not belong in a file
    }
  }
  return tick;
}

// MIDI channels counted from 0 to score channels: drums to the percussion
// channel 15, the channels above them down by one.
uint8_t ScoreChannel(uint8_t channel) {
  if (channel == 9) return 15;
  if (channel > 9) return static_cast<uint8_t>(channel - 1);
  return channel;
}

class ScoreWriter {
 public:
  explicit ScoreWriter(std::vector<uint8_t>& score) : score_(score) {}

  // Places the next event at a time given in seconds from the start.
  void At(double seconds) {
    const uint32_t delay = DelayTo(seconds);
    if (delay == 0) return;
    if (groupStart_ < 0) Event(kMusIgnored, 0, {});  // silence before the first note
    CloseGroup(delay);
  }

  void Event(uint8_t type, uint8_t channel, std::initializer_list<uint8_t> bytes) {
    groupStart_ = static_cast<long>(score_.size());
    score_.push_back(static_cast<uint8_t>(type << 4 | channel));
    score_.insert(score_.end(), bytes.begin(), bytes.end());
  }

  void Finish(double seconds) {
    const uint32_t delay = DelayTo(seconds);
    if (groupStart_ >= 0) CloseGroup(delay);
    score_.push_back(kLastInGroup | kMusEnd << 4);
  }

 private:
  // Units from the current group to a time, rounded against the units
  // written so far, so that errors do not add up over a piece.
  uint32_t DelayTo(double seconds) const {
    const double units = std::floor(seconds * kMusUnitsPerSecond - static_cast<double>(written_) + 0.5);
    if (!(units > 0)) return 0;
    return units >= kMaxDelay ? kMaxDelay : static_cast<uint32_t>(units);
  }

  void CloseGroup(uint32_t delay) {
    score_[static_cast<size_t>(groupStart_)] |= kLastInGroup;
    written_ += delay;
    uint8_t bytes[5];
    int count = 0;
    do {
      bytes[count++] = delay & 0x7F;
      delay >>= 7;
    } while (delay != 0);
    for (int i = count - 1; i >= 0; --i) score_.push_back(static_cast<uint8_t>(bytes[i] | (i > 0 ? 0x80 : 0)));
    groupStart_ = -1;
  }

  std::vector<uint8_t>& score_;
  long groupStart_ = -1;
  uint64_t written_ = 0;  // units of all delays written
};

}  // namespace

bool IsMidiFile(const uint8_t* data, size_t size) { return size >= 4 && std::memcmp(data, "MThd", 4) == 0; }

bool ConvertMidiToMus(const uint8_t* data, size_t size, std::vector<uint8_t>& score) {
  score.clear();
  if (!IsMidiFile(data, size) || size < 14) return false;
  const uint32_t headerLength = Be32(data + 4);
  const uint16_t format = Be16(data + 8);
  const uint16_t division = Be16(data + 12);
  if (headerLength < 6 || format > 1 || division == 0) return false;
  double secondsPerTickAtTempo = 0;  // per microsecond of tempo
  double fixedSecondsPerTick = 0;    // for time-code divisions
  if (division & 0x8000) {
    const int framesPerSecond = -static_cast<int8_t>(division >> 8);
    const int ticksPerFrame = division & 0xFF;
    if (framesPerSecond <= 0 || ticksPerFrame == 0) return false;
    fixedSecondsPerTick = 1.0 / (framesPerSecond * ticksPerFrame);
  } else {
    secondsPerTickAtTempo = 1e-6 / division;
  }

  std::vector<MidiEvent> events;
  uint64_t endTick = 0;
  uint32_t tracks = 0;
  size_t pos = 8 + static_cast<size_t>(std::min<uint32_t>(headerLength, static_cast<uint32_t>(size)));
  while (pos < size && size - pos >= 8) {
    const uint32_t length = Be32(data + pos + 4);
    const size_t begin = pos + 8;
    const size_t end = begin + std::min<size_t>(length, size - begin);
    if (std::memcmp(data + pos, "MTrk", 4) == 0) endTick = std::max(endTick, ReadTrack(data, begin, end, tracks++, events));
    pos = end;
  }
  if (tracks == 0) return false;
  std::stable_sort(events.begin(), events.end(), [](const MidiEvent& x, const MidiEvent& y) {
    return x.tick != y.tick ? x.tick < y.tick : x.track < y.track;
  });

  ScoreWriter writer(score);
  double seconds = 0;
  uint64_t lastTick = 0;
  uint32_t tempo = kDefaultTempo;
  auto advance = [&](uint64_t tick) {
    const double ticks = static_cast<double>(tick - lastTick);
    seconds += fixedSecondsPerTick > 0 ? ticks * fixedSecondsPerTick : ticks * tempo * secondsPerTickAtTempo;
    lastTick = tick;
  };
  for (const MidiEvent& event : events) {
    advance(event.tick);
    if (event.kind == Kind::kTempo) {
      tempo = event.tempo;
      continue;
    }
    const uint8_t channel = ScoreChannel(event.channel);
    switch (event.kind) {
      case Kind::kNoteOff:
        writer.At(seconds);
        writer.Event(kMusRelease, channel, {event.a});
        break;
      case Kind::kNoteOn:
        writer.At(seconds);
        writer.Event(kMusPlay, channel, {static_cast<uint8_t>(event.a | 0x80), event.b});
        break;
      case Kind::kProgram:
        writer.At(seconds);
        writer.Event(kMusController, channel, {0, event.a});
        break;
      case Kind::kWheel:
        writer.At(seconds);
        writer.Event(kMusWheel, channel, {static_cast<uint8_t>((event.b << 7 | event.a) >> 6)});
        break;
      case Kind::kController:
        if (event.a == 7 || event.a == 10) {
          writer.At(seconds);
          writer.Event(kMusController, channel, {static_cast<uint8_t>(event.a == 7 ? 3 : 4), event.b});
        }
        break;
      case Kind::kTempo: break;
    }
  }
  advance(std::max(endTick, lastTick));
  writer.Finish(seconds);
  return true;
}

}  // namespace zeb
