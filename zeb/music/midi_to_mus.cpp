#include "zeb/music/midi_to_mus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>

#include "zeb/music/mus_score.h"
#include "zeb/music/mus_to_midi.h"
#include "zeb/platform/big_endian.h"

namespace zeb {
namespace {

constexpr uint8_t kLastInGroup = 0x80;
constexpr uint8_t kPercussion = 15;
constexpr uint8_t kMidiPercussion = 9;
constexpr uint8_t kNoChannel = 0xFF;
// The score length field of a MUS header is 16 bits wide.
constexpr size_t kMaxScoreLength = 0xFFFF;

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
  uint8_t port = 0;  // set by a port meta event: 16 more channels per port
};

using platform::LoadBe16;
using platform::LoadBe32;

// A variable-length number of at most four bytes; false when it runs off
// or goes on past its fourth byte (a file may not hold such a number).
bool ReadVarLength(const uint8_t* data, size_t end, size_t& pos, uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos >= end) return false;
    const uint8_t byte = data[pos++];
    value = value << 7 | (byte & 0x7F);
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

struct TrackEnd {
  uint64_t tick = 0;     // where the track ends
  bool damaged = false;  // it breaks off inside an event, or holds what no file may
};

// Reads one track's events, as far as they can be read.
TrackEnd ReadTrack(const uint8_t* data, size_t pos, size_t end, uint32_t track, std::vector<MidiEvent>& events) {
  TrackEnd result;
  uint64_t& tick = result.tick;
  uint8_t running = 0;
  uint8_t port = 0;
  // Every way out of the loop but the end of the chunk and the end-of-track
  // event is damage.
  result.damaged = true;
  while (pos < end) {
    uint32_t delta = 0;
    if (!ReadVarLength(data, end, pos, delta) || pos >= end) return result;
    tick += delta;
    uint8_t status = data[pos];
    if (status & 0x80) {
      ++pos;
    } else {
      if (running == 0) return result;  // data without a status
      status = running;
    }
    if (status < 0xF0) {
      running = status;
      const uint8_t type = status >> 4;
      const size_t needed = (type == 0xC || type == 0xD) ? 1 : 2;
      if (end - pos < needed) return result;
      const uint8_t a = data[pos] & 0x7F;
      const uint8_t b = needed == 2 ? data[pos + 1] & 0x7F : 0;
      pos += needed;
      MidiEvent event{tick, track, Kind::kNoteOff, static_cast<uint8_t>(status & 0x0F), a, b, 0, port};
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
      if (!ReadVarLength(data, end, pos, length) || end - pos < length) return result;
      pos += length;
    } else if (status == 0xFF) {
      if (pos >= end) return result;
      const uint8_t type = data[pos++];
      uint32_t length = 0;
      if (!ReadVarLength(data, end, pos, length) || end - pos < length) return result;
      if (type == 0x2F) break;
      if (type == 0x21 && length >= 1) port = data[pos];
      if (type == 0x51 && length >= 3) {
        const uint32_t tempo = static_cast<uint32_t>(data[pos]) << 16 | data[pos + 1] << 8 | data[pos + 2];
        events.push_back({tick, track, Kind::kTempo, 0, 0, 0, tempo});
      }
      pos += length;
    } else {
      return result;  // system common and real-time bytes do not belong in a file
    }
  }
  result.damaged = false;
  return result;
}

// Score channels for the MIDI channels of every port: those of the first
// port keep theirs (drums on the percussion channel 15, the channels above
// them down by one); melodic channels of further ports take, in the order
// their first notes come, score channels that no note of the first port
// uses. Channels without notes of further ports are left out.
class ChannelMap {
 public:
  explicit ChannelMap(const std::vector<MidiEvent>& events) {
    std::vector<uint16_t> order;
    for (const MidiEvent& event : events) {
      if (event.kind != Kind::kNoteOn || event.channel == kMidiPercussion) continue;
      const uint16_t key = Key(event);
      if (!playing_.insert(key).second) continue;
      if (event.port == 0)
        taken_[MusChannelOfMidi(event.channel)] = true;
      else
        order.push_back(key);
    }
    for (uint16_t key : order) {
      uint8_t channel = 0;
      while (channel < kPercussion && taken_[channel]) ++channel;
      if (channel == kPercussion) {
        overflow_ = true;
        continue;
      }
      taken_[channel] = true;
      moved_[key] = channel;
    }
  }

  // More melodic channels play than a score has.
  bool overflow() const { return overflow_; }

  uint8_t ScoreChannel(const MidiEvent& event) const {
    const uint16_t key = Key(event);
    if (const auto found = moved_.find(key); found != moved_.end()) return found->second;
    const uint8_t fixed = MusChannelOfMidi(event.channel);
    if (event.port == 0 || event.channel == kMidiPercussion) {
      // A channel without notes must not steer one that was given away.
      if (fixed != kPercussion && taken_[fixed] && !playing_.count(key)) return kNoChannel;
      return fixed;
    }
    // Further ports: silent channels go, and past the score's channels
    // the notes share the first port's.
    return playing_.count(key) ? fixed : kNoChannel;
  }

 private:
  static uint16_t Key(const MidiEvent& event) { return static_cast<uint16_t>(event.port << 4 | event.channel); }
  std::set<uint16_t> playing_;
  std::map<uint16_t, uint8_t> moved_;
  bool taken_[kPercussion] = {};
  bool overflow_ = false;
};

class ScoreWriter {
 public:
  explicit ScoreWriter(std::vector<uint8_t>& score) : score_(score) {}

  // Places the next event at a time given in seconds from the start.
  void At(double seconds) {
    const uint32_t delay = DelayTo(seconds);
    if (delay == 0) return;
    if (groupStart_ < 0) Event(kMusMeasureEnd, 0, {});  // silence before the first note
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
    // No delay follows the end: its "last in group" bit stays clear, or a
    // reader that takes the delay first reads past the score.
    score_.push_back(kMusEnd << 4);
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
    platform::AppendVarLength(score_, delay);
    groupStart_ = -1;
  }

  std::vector<uint8_t>& score_;
  long groupStart_ = -1;
  uint64_t written_ = 0;  // units of all delays written
};

}  // namespace

bool IsMidiFile(const uint8_t* data, size_t size) { return size >= 4 && std::memcmp(data, "MThd", 4) == 0; }

namespace {

// The score of a MIDI file; overflow tells that more melodic channels play
// than a score has (they then share channels).
bool Convert(const uint8_t* data, size_t size, std::vector<uint8_t>& score, bool& overflow) {
  score.clear();
  overflow = false;
  if (!IsMidiFile(data, size) || size < 14) return false;
  const uint32_t headerLength = LoadBe32(data + 4);
  const uint16_t format = LoadBe16(data + 8);
  const uint16_t division = LoadBe16(data + 12);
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
  bool damaged = false;
  size_t pos = 8 + static_cast<size_t>(std::min<uint32_t>(headerLength, static_cast<uint32_t>(size)));
  while (pos < size && size - pos >= 8) {
    const uint32_t length = LoadBe32(data + pos + 4);
    const size_t begin = pos + 8;
    const size_t end = begin + std::min<size_t>(length, size - begin);
    if (std::memcmp(data + pos, "MTrk", 4) == 0) {
      const TrackEnd track = ReadTrack(data, begin, end, tracks++, events);
      endTick = std::max(endTick, track.tick);
      damaged |= track.damaged;
    }
    pos = end;
  }
  if (tracks == 0) return false;
  // A damaged file plays what could be read of it; where that is not a
  // single note, it would become a silent score that passes for the piece.
  if (damaged && std::none_of(events.begin(), events.end(), [](const MidiEvent& e) { return e.kind == Kind::kNoteOn; }))
    return false;
  std::stable_sort(events.begin(), events.end(), [](const MidiEvent& x, const MidiEvent& y) {
    return x.tick != y.tick ? x.tick < y.tick : x.track < y.track;
  });

  const ChannelMap channels(events);
  overflow = channels.overflow();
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
    const uint8_t channel = channels.ScoreChannel(event);
    if (channel == kNoChannel) continue;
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
      case Kind::kController: {
        const int number = MusControllerOfMidi(event.a);
        if (number < 0) break;
        writer.At(seconds);
        if (number >= kFirstMusSystemEvent)
          writer.Event(kMusSystem, channel, {static_cast<uint8_t>(number)});
        else
          writer.Event(kMusController, channel, {static_cast<uint8_t>(number), event.b});
        break;
      }
      case Kind::kTempo: break;
    }
  }
  advance(std::max(endTick, lastTick));
  writer.Finish(seconds);
  return true;
}

void PutLe16(std::vector<uint8_t>& out, size_t at, size_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

bool ConvertMidiToMus(const uint8_t* data, size_t size, std::vector<uint8_t>& score) {
  bool overflow = false;
  return Convert(data, size, score, overflow);
}

MidiToMusResult ConvertMidiToMusResource(const uint8_t* data, size_t size, std::vector<uint8_t>& resource) {
  resource.clear();
  if (IsMidiFile(data, size) && size >= 14 && LoadBe16(data + 8) == 2) return MidiToMusResult::kFormat2;
  std::vector<uint8_t> score;
  bool overflow = false;
  if (!Convert(data, size, score, overflow)) return MidiToMusResult::kNotMidi;
  if (overflow) return MidiToMusResult::kTooManyChannels;
  if (score.size() > kMaxScoreLength) return MidiToMusResult::kTooLong;

  // The header's channel counts and instrument list: the channels that play
  // notes, the programs they play (0 before any change) and the percussion
  // instruments (100 + note). The game finds the score by its place; the
  // rest tells tools what the piece uses.
  std::set<uint16_t> instruments;
  bool playing[16] = {};
  uint8_t program[16] = {};
  MusScoreReader reader(score.data(), score.size());
  MusEvent event;
  while (reader.Next(event)) {
    if (event.type == kMusController && event.a == 0) program[event.channel] = event.b;
    if (event.type != kMusPlay) continue;
    playing[event.channel] = true;
    instruments.insert(static_cast<uint16_t>(event.channel == kPercussion ? 100 + event.a : program[event.channel]));
  }
  int primary = 0, secondary = 0;
  for (int channel = 0; channel < kPercussion; ++channel)
    if (playing[channel]) ++(channel < kMidiPercussion ? primary : secondary);

  resource = {'M', 'U', 'S', 0x1A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const size_t start = 16 + 2 * instruments.size();
  PutLe16(resource, 4, score.size());
  PutLe16(resource, 6, start);
  PutLe16(resource, 8, static_cast<size_t>(primary));
  PutLe16(resource, 10, static_cast<size_t>(secondary));
  PutLe16(resource, 12, instruments.size());
  for (uint16_t instrument : instruments) {
    resource.push_back(static_cast<uint8_t>(instrument));
    resource.push_back(static_cast<uint8_t>(instrument >> 8));
  }
  resource.insert(resource.end(), score.begin(), score.end());
  return MidiToMusResult::kDone;
}

}  // namespace zeb
