// RET on a digitised sound: the box, the samples into memory, playback by
// the timer interrupt, and the two failure messages.
#include "zeb/view/sound_player.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/platform/little_endian.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/pc_hardware.h"
#include "zeb/platform/pc_io.h"
#include "zeb/platform/pc_ports.h"
#include "zeb/sound/sound_codecs.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/screen.h"
#include "zeb/view/viewers.h"

namespace zeb {

std::atomic<int16_t> SoundError{0};

namespace {

using platform::InPort;
using platform::OutPort;

// Shared with SampleHandler. The pointers are set before the handler is
// installed and then belong to it; the program reads only the counter. The
// counter is wider than DOS's 16 bits: whole sounds play, not 64 KB of them.
const uint8_t* SamplePointer = nullptr;
const uint8_t* SampleEnd = nullptr;
std::atomic<uint32_t> SampleCounter{0};

}  // namespace

void SetTimerReload(uint16_t reload) {
  OutPort(0x40, static_cast<uint8_t>(reload));
  OutPort(0x40, static_cast<uint8_t>(reload >> 8));
}

void DrawSoundBox() {
  const std::string bar(40, '\304');
  PutText(18, 10, 5, 15, (" \332" + bar + "\277 ").c_str());
  PutText(18, 11, 5, 15, " \263       Playing sound resource...        \263 ");
  PutText(18, 12, 5, 15, " \263");
  PutText(20, 12, 5, 0, "         Hit a key to abort...          ");
  PutText(60, 12, 5, 15, "\263 ");
  PutText(18, 13, 5, 15, (" \300" + bar + "\331 ").c_str());
}

uint16_t SoundReload(uint16_t rate) {
  // The timer counts 1,193,182 Hz down from the reload; the nearest reload
  // gives the sound's own rate. Below 19 Hz it would not fit in 16 bits.
  const double hz = rate == 0 ? 11025.0 : rate;
  return static_cast<uint16_t>(std::clamp(std::lround(static_cast<double>(platform::kPitInputHz) / hz), 1L, 65535L));
}

void ResetDsp() {
  OutPort(static_cast<uint16_t>(SbBasePort + 6), 1);
  platform::Delay(1);
  OutPort(static_cast<uint16_t>(SbBasePort + 6), 0);
  for (int i = 0; i < 100; ++i)
    if (InPort(static_cast<uint16_t>(SbBasePort + 0x0A)) == 0xAA) return;
  SoundError = 2;
}

void WriteDsp(uint8_t value) {
  int tries = 0;
  while (tries < 10000 && (InPort(static_cast<uint16_t>(SbBasePort + 0x0C)) & 0x80)) ++tries;
  if (tries == 10000) SoundError = 1;
  OutPort(static_cast<uint16_t>(SbBasePort + 0x0C), value);
}

void SampleHandler() {
  const uint8_t sample = *SamplePointer;
  // Interrupts after the tail repeat its last byte instead of reading past it.
  if (SamplePointer + 1 < SampleEnd) ++SamplePointer;
  WriteDsp(0x10);
  WriteDsp(sample);
  SampleCounter.fetch_add(1, std::memory_order_release);
  OutPort(0x20, 0x20);
}

int16_t PlayDigitised(const uint8_t* samples, uint32_t count, uint16_t reload) {
  platform::Machine& pc = platform::Pc();
  SoundError = 0;
  ResetDsp();
  WriteDsp(0xD1);
  const platform::InterruptHandler oldTimer = platform::GetVector(8);
  SamplePointer = samples;
  SampleEnd = samples + count + kSoundTailBytes;
  SampleCounter = 0;
  SetTimerReload(reload);
  platform::SetVector(8, SampleHandler);
  if (SoundError != 0) {
    SetTimerReload(0xFFFF);
    platform::SetVector(8, oldTimer);
    return SoundError;
  }
  for (;;) {
    if (pc.KeyWaiting()) {
      pc.ReadKey();
      break;
    }
    if (SampleCounter.load(std::memory_order_acquire) >= count) break;
  }
  SetTimerReload(0xFFFF);
  platform::SetVector(8, oldTimer);
  WriteDsp(0xD3);
  return SoundError;
}

void PlaySound() {
  DrawSoundBox();
  uint16_t rate = 0;
  uint32_t count = 0;
  uint32_t available = 0;
  bool sound = false;
  if (OpenWad && CurrentEntry >= 0 && CurrentEntry < static_cast<int>(ResourceDirectory.size())) {
    const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(CurrentEntry)];
    // Only the lump's own bytes are read, and a count beyond the lump is
    // cut to what it holds.
    uint8_t header[kSoundHeaderBytes] = {};
    const size_t size = static_cast<size_t>(std::max<int32_t>(entry.size, 0));
    const size_t got = OpenWad->Seek(entry.offset) ? OpenWad->Read(header, std::min<size_t>(size, sizeof header)) : 0;
    sound = sound::IsSoundLump(header, got);
    rate = platform::LoadLe16(header + 2);
    available = static_cast<uint32_t>(size > kSoundHeaderBytes ? size - kSoundHeaderBytes : 0);
    count = std::min(platform::LoadLe32(header + 4), available);
  }
  // A lump cut short or in another format has nothing to play (and F3
  // nothing to write): said, not passed over.
  if (!sound) {
    ShowMessage(message::kErrorPlayingSound);
    DrawDirectoryScreen();
    DrawDirectoryList();
    return;
  }
  const uint16_t reload = SoundReload(rate);
  if (Settings[kSoundOutputSB] == 1) {
    std::vector<uint8_t> samples(count + kSoundTailBytes, 127);
    const size_t got = count > 0 ? OpenWad->Read(samples.data(), count) : 0;
    // A file that ends early plays what was read.
    count = static_cast<uint32_t>(got);
    std::fill(samples.begin() + count, samples.end(), 127);
    const int16_t result = PlayDigitised(samples.data(), count, reload);
    if (result == 1) ShowMessage(message::kErrorPlayingSound);
    if (result == 2) ShowMessage(message::kSoundBlasterAddress);
  }
  DrawDirectoryScreen();
  DrawDirectoryList();
}

}  // namespace zeb
