// Reading a MUS resource outside the player: its header, and its score as
// a sequence of events with the delays between their groups.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeb {

// MUS event types (bits 4 to 6 of an event byte).
enum MusEventType : uint8_t {
  kMusRelease = 0,
  kMusPlay = 1,
  kMusWheel = 2,
  kMusSystem = 3,
  kMusController = 4,
  kMusMeasureEnd = 5,
  kMusEnd = 6,
};

// The MIDI controller a MUS controller (1 to 9) or system event (10 to 14)
// stands for; -1 for others (controller 0 is the instrument, a MIDI program
// change).
int MidiControllerOfMus(uint8_t number);
// The MUS controller or system event number of a MIDI controller; -1 when
// MUS has none.
int MusControllerOfMidi(uint8_t controller);
// MUS numbers from 10 on are system events, sent without a value.
constexpr uint8_t kFirstMusSystemEvent = 10;

// Where the score of a MUS resource lies; false when the data does not
// begin with "MUS" 1Ah and a header whose score lies inside the data.
bool FindMusScore(const uint8_t* data, size_t size, const uint8_t*& score, size_t& length);

struct MusEvent {
  uint8_t type = 0;
  uint8_t channel = 0;
  uint8_t a = 0;            // note, wheel, system event or controller number
  uint8_t b = 0;            // volume or controller value
  bool hasVolume = false;   // a play event that carries its volume
  uint32_t delayAfter = 0;  // units to the next group, after a group's last event
};

// The events of a score in order, as the player reads them.
class MusScoreReader {
 public:
  MusScoreReader(const uint8_t* score, size_t length) : p_(score), end_(score + length) {}
  // The next event; false after the end event or where the score breaks
  // off inside an event or a delay.
  bool Next(MusEvent& event);

 private:
  bool Take(uint8_t& byte);
  const uint8_t* p_;
  const uint8_t* end_;
  bool ended_ = false;
};

}  // namespace zeb
