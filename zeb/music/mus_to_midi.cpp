#include "zeb/music/mus_to_midi.h"

#include <algorithm>
#include <initializer_list>

#include "zeb/music/mus_score.h"
#include "zeb/music/mus_timing.h"
#include "zeb/platform/big_endian.h"

namespace zeb {

namespace {

constexpr int kPercussion = 15;
constexpr int kMidiPercussion = 9;
constexpr uint16_t kTicksPerQuarter = kMusUnitsPerSecond / 2;
constexpr uint32_t kTempo = 500000;  // microseconds per quarter: 140 ticks a second
constexpr uint8_t kFirstVelocity = 100;
// The longest delta time a MIDI file can carry (four bytes).
constexpr uint64_t kMaxDelta = 0x0FFFFFFF;

class TrackWriter {
 public:
  // Advances the time of the next event by ticks.
  void Wait(uint64_t ticks) { pending_ += ticks; }

  void Event(std::initializer_list<uint8_t> bytes) {
    // A longer pause than a delta time can hold (only a damaged score has
    // one) is cut short.
    uint32_t delta = static_cast<uint32_t>(std::min(pending_, kMaxDelta));
    pending_ = 0;
    platform::AppendVarLength(track_, delta);
    track_.insert(track_.end(), bytes.begin(), bytes.end());
  }

  const std::vector<uint8_t>& bytes() const { return track_; }

 private:
  std::vector<uint8_t> track_;
  uint64_t pending_ = 0;
};

uint8_t Data(uint8_t value) { return static_cast<uint8_t>(std::min<int>(value, 0x7F)); }

}  // namespace

uint8_t MidiChannelOfMus(uint8_t channel) {
  if (channel == kPercussion) return kMidiPercussion;
  return channel >= kMidiPercussion ? static_cast<uint8_t>(channel + 1) : channel;
}

uint8_t MusChannelOfMidi(uint8_t channel) {
  if (channel == kMidiPercussion) return kPercussion;
  return channel > kMidiPercussion ? static_cast<uint8_t>(channel - 1) : channel;
}

bool ConvertMusToMidi(const uint8_t* data, size_t size, std::vector<uint8_t>& midi) {
  midi.clear();
  const uint8_t* score = nullptr;
  size_t length = 0;
  if (!FindMusScore(data, size, score, length)) return false;

  TrackWriter track;
  track.Event({0xFF, 0x51, 0x03, kTempo >> 16, (kTempo >> 8) & 0xFF, kTempo & 0xFF});
  uint8_t velocity[16];
  std::fill(std::begin(velocity), std::end(velocity), kFirstVelocity);
  MusScoreReader reader(score, length);
  MusEvent event;
  bool read = false;  // an event read whole, or the end
  while (reader.Next(event)) {
    read = true;
    if (event.type == kMusEnd) break;
    const uint8_t channel = MidiChannelOfMus(event.channel);
    switch (event.type) {
      case kMusRelease: track.Event({static_cast<uint8_t>(0x80 | channel), event.a, 0x40}); break;
      case kMusPlay:
        if (event.hasVolume) velocity[event.channel] = Data(event.b);
        track.Event({static_cast<uint8_t>(0x90 | channel), event.a, velocity[event.channel]});
        break;
      case kMusWheel: {
        // 0 to 255 around 128 onto 14 bits around 8192.
        const unsigned value = event.a * 64u;
        track.Event({static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(value & 0x7F),
                     static_cast<uint8_t>(value >> 7)});
        break;
      }
      case kMusSystem:
      case kMusController: {
        if (event.type == kMusController && event.a == 0) {
          track.Event({static_cast<uint8_t>(0xC0 | channel), Data(event.b)});
          break;
        }
        // A system event has no value; a controller has one.
        const bool system = event.type == kMusSystem;
        if (system != (event.a >= kFirstMusSystemEvent)) break;
        const int controller = MidiControllerOfMus(event.a);
        if (controller >= 0)
          track.Event({static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(controller), system ? uint8_t{0} : Data(event.b)});
        break;
      }
      default: break;
    }
    track.Wait(event.delayAfter);
  }
  // A score that breaks off in its first event or delay holds nothing to
  // write: an empty file would pass for the piece.
  if (!read) return false;
  track.Event({0xFF, 0x2F, 0x00});

  midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, kTicksPerQuarter >> 8, kTicksPerQuarter & 0xFF, 'M', 'T', 'r', 'k'};
  platform::AppendBe32(midi, static_cast<uint32_t>(track.bytes().size()));
  midi.insert(midi.end(), track.bytes().begin(), track.bytes().end());
  return true;
}

}  // namespace zeb
