#include "zeb/music/mus_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zeb/core/globals.h"
#include "zeb/music/instrument_bank.h"
#include "zeb/music/midi_to_mus.h"
#include "zeb/music/mus_timing.h"
#include "zeb/music/opl_driver.h"
#include "zeb/platform/little_endian.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/pc_ports.h"
#include "zeb/platform/pc_hardware.h"
#include "zeb/platform/pc_io.h"

namespace zeb {

using platform::GetBiosDataByte;
using platform::InPort;
using platform::OutPort;
using platform::SetBiosDataByte;

std::vector<uint8_t> MusScore;
std::atomic<const uint8_t*> ScorePointer{nullptr};
uint8_t UseOpl3 = 1;

namespace {

constexpr int kMaxVoices = 18;
constexpr int kChannels = 16;
constexpr int kPercussionChannel = 15;
constexpr uint16_t kFreeVoice = 0xFFFF;
constexpr uint16_t kSecondVoice = 0x8000;
constexpr int kRtcVector = 0x70;
constexpr uint16_t kBiosRtcWaitFlag = 0xA0;
constexpr uint16_t kBiosKeyboardFlags = 0x18;
constexpr uint16_t kBiosTickCount = 0x6C;
constexpr uint32_t kBiosTicksPerDay = 0x1800B0;
constexpr auto kPitInputHz = static_cast<uint64_t>(platform::kPitInputHz);
constexpr uint64_t kPitCountsPerBiosTick = 65536;
constexpr uint8_t kSysReqHeld = 0x04;

constexpr uint16_t kHighestFrequencyNumber = 1023;
constexpr uint8_t kHighestBlock = 7;

// The frequency number and block of each note, from equal temperament at
// A = 440 Hz and the chip's 49,716 Hz sample clock.
struct FrequencyTables {
  uint16_t number[128];
  uint8_t block[128];
  FrequencyTables() {
    for (int n = 0; n < 128; ++n) {
      if (n > 114) {
        // The top of the range: a block above 7 would spill into the
        // key-on bit and the note would never be released.
        number[n] = kHighestFrequencyNumber;
        block[n] = kHighestBlock;
        continue;
      }
      const int b = n <= 30 ? 0 : (n - 19) / 12;
      const double hertz = 440.0 * std::pow(2.0, (n - 69) / 12.0);
      number[n] = static_cast<uint16_t>(std::lround(hertz * std::pow(2.0, 20 - b) / 49716.0));
      block[n] = static_cast<uint8_t>(b);
    }
  }
};
// Worked out when the first note sounds, not at every start of the program.
const FrequencyTables& Tables() {
  static const FrequencyTables tables;
  return tables;
}

struct Channel {
  uint8_t volume = 127;
  uint8_t lastVelocity = 100;
  int8_t pan = 0;
  int8_t bend = 0;
  uint16_t instrument = 0;
};

struct Voice {
  uint16_t owner = kFreeVoice;
  uint32_t startTime = 0;
  uint8_t velocity = 0;
  const OplVoiceRecord* record = nullptr;
  int8_t fineTuning = 0;
  uint8_t note = 0;
};

Channel channels[kChannels];
Voice voices[kMaxVoices];
uint32_t wait = 0;
uint32_t musicClock = 0;
uint64_t scoreUnits = 0;  // sum of all delays so far, in 1/140 s
// Keeping time when interrupts are lost: the BIOS tick count when the piece
// started, the interrupts accounted for since, and those lost and not yet
// waited off.
uint32_t startTicks = 0;
uint64_t accountedInterrupts = 0;
uint32_t late = 0;
int lastVoice = -1;
std::atomic<bool> stepRunning{false};
bool timerInstalled = false;
std::vector<uint8_t> privateStack;
platform::InterruptHandler previousRtcHandler = nullptr;

const uint8_t* ScoreEnd() { return MusScore.data() + MusScore.size(); }

// Notes past either end of the tables sound as the last note there is.
int TableNote(int note) { return note < 0 ? 0 : note > 127 ? 127 : note; }

uint8_t ReadCmos(uint8_t reg) {
  OutPort(0x70, reg);
  return InPort(0x71);
}

void WriteCmos(uint8_t reg, uint8_t value) {
  OutPort(0x70, reg);
  OutPort(0x71, value);
}

void SetVoicePitch(int v, int note, int bend, int keyOn) {
  const FrequencyTables& tables = Tables();
  const int n = TableNote(note);
  uint16_t f = tables.number[n];
  uint8_t b = tables.block[n];
  if (bend > 0) {
    const int next = TableNote(n + 1);
    if (tables.block[next] != tables.block[n]) {
      b = static_cast<uint8_t>(b + 1);
      f = static_cast<uint16_t>(f / 2);
    }
    const auto product = static_cast<int16_t>((tables.number[next] - f) * bend);
    f = static_cast<uint16_t>(f + product / 64);
  } else if (bend < 0) {
    const int previous = TableNote(n - 1);
    if (tables.block[previous] != tables.block[n]) {
      b = static_cast<uint8_t>(b - 1);
      f = static_cast<uint16_t>(f * 2);
    }
    const auto product = static_cast<int16_t>((f - tables.number[previous]) * -bend);
    f = static_cast<uint16_t>(f - product / 64);
  }
  // The chip holds 10 bits of frequency number. A bend down from a block's
  // lowest note (whose number is doubled into the block below) or far up
  // within a block can reach past them: the block above holds the same
  // pitch with half the number. Above block 7 the table's top is the limit.
  while (f > kHighestFrequencyNumber && b < kHighestBlock) {
    f = static_cast<uint16_t>((f + 1) / 2);
    ++b;
  }
  f = std::min(f, kHighestFrequencyNumber);
  OplSetFrequency(v, f, b, keyOn);
}

void ReleaseVoice(int v, bool silence) {
  Voice& voice = voices[v];
  SetVoicePitch(v, voice.note, voice.fineTuning + channels[(voice.owner >> 8) & 0x0F].bend, 0);
  voice.owner = kFreeVoice;
  if (silence) {
    OplWriteOperators(0x80, v, 0x0F, 0x0F);
    OplWriteOperators(0x40, v, 0x3F, 0x3F);
  }
}

int AllocateVoice(int flags) {
  for (int i = 1; i <= OplVoiceCount; ++i) {
    const int v = (lastVoice + i) % OplVoiceCount;
    if (v >= 0 && voices[v].owner == kFreeVoice) {
      lastVoice = v;
      return v;
    }
  }
  if (flags & 1) return -1;
  int oldest = -1;
  for (int v = 0; v < OplVoiceCount; ++v) {
    if (voices[v].owner & kSecondVoice) {
      ReleaseVoice(v, true);
      return v;
    }
    if (voices[v].startTime < musicClock && (oldest < 0 || voices[v].startTime < voices[oldest].startTime)) oldest = v;
  }
  if ((flags & 2) || oldest < 0) return -1;
  ReleaseVoice(oldest, true);
  return oldest;
}

void StartVoice(int v, int channel, int note, int volume, int instrument, bool second) {
  Voice& voice = voices[v];
  Channel& ch = channels[channel];
  voice.owner = static_cast<uint16_t>(channel * 256 + note + (second ? kSecondVoice : 0));
  voice.startTime = musicClock;
  if (volume < 0)
    volume = ch.lastVelocity;
  else
    ch.lastVelocity = static_cast<uint8_t>(volume);
  voice.velocity = static_cast<uint8_t>(volume);
  const int loudness = ch.volume * volume / 127;
  const uint8_t* record = Instrument(instrument);
  const uint8_t flags = record[0];
  if (flags & 1)
    note = record[3];
  else if (channel == kPercussionChannel)
    note = 60;
  voice.fineTuning = static_cast<int8_t>(second && (flags & 4) ? record[2] - 128 : 0);
  voice.record = &InstrumentVoice(instrument, second);
  OplLoadVoice(v, *voice.record);
  OplSetPan(v, *voice.record, ch.pan);
  OplSetVolume(v, *voice.record, loudness);
  voice.note = static_cast<uint8_t>(note + voice.record->bytes[14] + 12);
  SetVoicePitch(v, voice.note, voice.fineTuning + ch.bend, 1);
}

void NoteOn(int channel, int note, int volume) {
  int instrument = channels[channel].instrument;
  if (channel == kPercussionChannel) {
    if (note < 35 || note > 81) return;
    instrument = note + 93;
  }
  // A controller value can name any of 256 programs; the bank has 175.
  if (instrument >= kInstrumentCount) return;
  const bool percussion = channel == kPercussionChannel;
  const int v = AllocateVoice(percussion ? 2 : 0);
  if (v < 0) return;
  StartVoice(v, channel, note, volume, instrument, false);
  if (Instrument(instrument)[0] == 4) {
    const int w = AllocateVoice(percussion ? 3 : 1);
    if (w >= 0) StartVoice(w, channel, note, volume, instrument, true);
  }
}

void NoteOff(int channel, int note) {
  for (int v = 0; v < OplVoiceCount; ++v) {
    if (voices[v].owner != kFreeVoice && (voices[v].owner & ~kSecondVoice) == channel * 256 + note)
      ReleaseVoice(v, false);
  }
}

bool OwnedBy(const Voice& voice, int channel) {
  return voice.owner != kFreeVoice && ((voice.owner >> 8) & 0x7F) == channel;
}

void PitchWheel(int channel, int bend) {
  channels[channel].bend = static_cast<int8_t>(bend);
  for (int v = 0; v < OplVoiceCount; ++v) {
    if (!OwnedBy(voices[v], channel)) continue;
    voices[v].startTime = musicClock;
    SetVoicePitch(v, voices[v].note, voices[v].fineTuning + bend, 1);
  }
}

void ChannelController(int channel, int controller, int value) {
  Channel& ch = channels[channel];
  switch (controller) {
    case 0: ch.instrument = static_cast<uint16_t>(value); break;
    case 3:
      ch.volume = static_cast<uint8_t>(value);
      for (int v = 0; v < OplVoiceCount; ++v) {
        if (!OwnedBy(voices[v], channel)) continue;
        voices[v].startTime = musicClock;
        OplSetVolume(v, *voices[v].record, voices[v].velocity * value / 127);
      }
      break;
    case 4:
      ch.pan = static_cast<int8_t>(value - 64);
      for (int v = 0; v < OplVoiceCount; ++v) {
        if (!OwnedBy(voices[v], channel)) continue;
        voices[v].startTime = musicClock;
        OplSetPan(v, *voices[v].record, ch.pan);
      }
      break;
    default: break;
  }
}

// Runs one event group; null at the end of the score or when the score
// breaks off inside the group.
const uint8_t* ProcessEvents(const uint8_t* p) {
  const uint8_t* end = ScoreEnd();
  auto next = [&](uint8_t& byte) {
    if (p >= end) return false;
    byte = *p++;
    return true;
  };
  for (;;) {
    uint8_t event = 0;
    uint8_t a = 0;
    uint8_t b = 0;
    if (!next(event)) return nullptr;
    const int channel = event & 0x0F;
    switch ((event >> 4) & 7) {
      case 0:
        if (!next(a)) return nullptr;
        NoteOff(channel, a & 0x7F);
        break;
      case 1: {
        if (!next(a)) return nullptr;
        int volume = -1;
        if (a & 0x80) {
          if (!next(b)) return nullptr;
          volume = b;
        }
        NoteOn(channel, a & 0x7F, volume);
        break;
      }
      case 2:
        if (!next(a)) return nullptr;
        PitchWheel(channel, a - 128);
        break;
      case 3:
        if (!next(a)) return nullptr;
        break;
      case 4:
        if (!next(a) || !next(b)) return nullptr;
        ChannelController(channel, a, b);
        break;
      case 6: return nullptr;
      default: break;
    }
    if (event & 0x80) return p;
  }
}

// The delay behind a group; false when the score ends inside it.
bool ReadDelay(const uint8_t*& p, uint32_t& value) {
  const uint8_t* end = ScoreEnd();
  value = 0;
  for (;;) {
    if (p >= end) return false;
    const uint8_t byte = *p++;
    value = value * 128 + (byte & 0x7F);
    if ((byte & 0x80) == 0) return true;
  }
}

uint32_t ReadBiosTicksOnce() {
  uint32_t ticks = 0;
  for (int i = 3; i >= 0; --i) ticks = ticks << 8 | GetBiosDataByte(static_cast<uint16_t>(kBiosTickCount + i));
  return ticks;
}

// The timer interrupt may count between the bytes of one reading: read
// until two readings agree.
uint32_t BiosTicks() {
  uint32_t ticks = ReadBiosTicksOnce();
  for (uint32_t again = ReadBiosTicksOnce(); again != ticks; again = ReadBiosTicksOnce()) ticks = again;
  return ticks;
}

// A group that keys on several notes keeps the chip busy for longer than an
// interrupt period, and the clock cannot deliver the interrupts that fall
// meanwhile. The BIOS's timer ticks (65,536 / 1,193,182 s each, counted at
// 0040:006C) tell how many periods have passed since the piece started on
// a tick; those not yet accounted for were lost.
uint32_t LostInterrupts() {
  const uint32_t now = BiosTicks();
  const uint32_t ticks = now >= startTicks ? now - startTicks : now + kBiosTicksPerDay - startTicks;  // midnight
  const uint64_t passed = ticks * kPitCountsPerBiosTick * kMusInterruptsPerSecond / kPitInputHz;
  const uint64_t lost = passed > accountedInterrupts + 1 ? passed - accountedInterrupts - 1 : 0;
  accountedInterrupts += 1 + lost;
  return static_cast<uint32_t>(lost);
}

// Lets interrupts that were lost count as waited.
void WaitOffLateInterrupts() {
  const uint32_t taken = std::min(wait, late);
  wait -= taken;
  late -= taken;
}

// The piece starts on a tick of the BIOS's timer, so that the tick count
// measures its time; a timer that does not tick is waited for a little only.
void StartOnBiosTick() {
  const uint32_t before = BiosTicks();
  for (int i = 0; i < 100 && BiosTicks() == before; ++i) platform::Delay(1);
  startTicks = BiosTicks();
  accountedInterrupts = 0;
  late = 0;
}

}  // namespace

uint32_t MusicClock() { return musicClock; }

void ResetMusicPlayer() {
  for (Channel& ch : channels) ch = Channel{};
  for (Voice& voice : voices) voice = Voice{};
  wait = 0;
  musicClock = 0;
  scoreUnits = 0;
  startTicks = BiosTicks();
  accountedInterrupts = 0;
  late = 0;
  lastVoice = -1;
  UseOpl3 = 1;
  MusScore.clear();
  ScorePointer = nullptr;
}

int LoadScore(platform::DosFile& file) {
  uint8_t header[16];
  if (file.Read(header, sizeof header) != sizeof header) return -1;
  if (IsMidiFile(header, sizeof header)) {
    const int64_t length = file.Length();
    if (length <= 0 || !file.Seek(0)) return -1;
    std::vector<uint8_t> midi(static_cast<size_t>(length));
    if (file.Read(midi.data(), midi.size()) != midi.size()) return -1;
    return ConvertMidiToMus(midi.data(), midi.size(), MusScore) ? 0 : -1;
  }
  if (std::memcmp(header, "MUS\x1a", 4) != 0) return -1;
  const uint16_t length = platform::LoadLe16(header + 4);
  const uint16_t offset = platform::LoadLe16(header + 6);
  if (!file.Seek(offset)) return -1;
  MusScore.assign(length, 0);
  if (file.Read(MusScore.data(), length) != length) {
    MusScore.clear();
    return -1;
  }
  return 0;
}

void MusicStep() {
  const uint8_t* p = ScorePointer.load();
  if (p == nullptr) return;
  late += LostInterrupts();
  if (wait != 0 && (GetBiosDataByte(kBiosKeyboardFlags) & kSysReqHeld) == 0) {
    WaitOffLateInterrupts();
    // A group whose interrupt was lost plays at this one.
    if (wait != 0) {
      wait -= 1;
      return;
    }
  }
  p = ProcessEvents(p);
  uint32_t delay = 0;
  if (p == nullptr || !ReadDelay(p, delay)) {
    ScorePointer = nullptr;
    return;
  }
  ScorePointer = p;
  // The game plays a unit of delay as 1/140 s: 1024/140 interrupts, the
  // fraction carried from group to group so that a piece keeps its length.
  scoreUnits += delay;
  const uint32_t due = static_cast<uint32_t>(scoreUnits * kMusInterruptsPerSecond / kMusUnitsPerSecond);
  wait = due - musicClock;
  musicClock = due;
  if (wait != 0) wait -= 1;
  WaitOffLateInterrupts();
}

void RtcHandler() {
  if ((ReadCmos(0x0C) & 0x40) == 0) {
    if (previousRtcHandler != nullptr) previousRtcHandler();
    return;
  }
  // The handler runs on the host thread's own stack; the private stack is
  // kept for its allocation failure path.
  bool idle = false;
  if (stepRunning.compare_exchange_strong(idle, true)) {
    MusicStep();
    stepRunning = false;
  }
  OutPort(0xA0, 0x20);
  OutPort(0x20, 0x20);
}

int StartMusicTimer() {
  if (GetBiosDataByte(kBiosRtcWaitFlag) != 0) return -1;
  privateStack.assign(512, 0);
  SetBiosDataByte(kBiosRtcWaitFlag, 1);
  previousRtcHandler = platform::GetVector(kRtcVector);
  platform::SetVector(kRtcVector, RtcHandler);
  WriteCmos(0x0B, ReadCmos(0x0B) | 0x40);
  OutPort(0xA1, InPort(0xA1) & 0xFE);
  timerInstalled = true;
  return 0;
}

void StopMusicTimer() {
  if (!timerInstalled) return;
  WriteCmos(0x0B, ReadCmos(0x0B) & 0xBF);
  OutPort(0xA1, InPort(0xA1) | 0x01);
  platform::SetVector(kRtcVector, previousRtcHandler);
  privateStack = {};
  SetBiosDataByte(kBiosRtcWaitFlag, 0);
  timerInstalled = false;
}

void PlayScore() {
  if (UseOpl3)
    OplInit(BlasterPort, 1);
  else
    OplInit(0x388, 0);
  for (Voice& voice : voices) voice.owner = kFreeVoice;
  for (Channel& ch : channels) {
    ch.volume = 127;
    ch.lastVelocity = 100;
  }
  wait = 0;
  musicClock = 0;
  scoreUnits = 0;
  ScorePointer = MusScore.data();
  StartOnBiosTick();
  if (StartMusicTimer() != 0) return;
  auto& pc = platform::Pc();
  while (ScorePointer.load() != nullptr) {
    if (!pc.KeyWaiting()) continue;
    const uint8_t key = pc.ReadKey();
    // The BIOS hands over an extended key whole: its scan code goes too.
    if (key == 0) {
      if (pc.KeyWaiting()) pc.ReadKey();
      continue;
    }
    if (key == 0x1B) break;
    if (key == 0x20) {
      MusicPlaying = 1;
      return;
    }
  }
  StopMusicTimer();
  OplShutdown();
  MusicPlaying = 0;
}

}  // namespace zeb
