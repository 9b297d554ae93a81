// The FM instrument bank (the "#OPL_II#" format): 175 records of 36 bytes,
// 128 melodic instruments by program number and 47 percussion instruments
// for the percussion notes 35 to 81.
#pragma once

#include <cstdint>
#include <vector>

#include "zeb/music/opl_driver.h"
#include "zeb/platform/dos_file.h"

namespace zeb {

constexpr int kInstrumentCount = 175;
constexpr int kInstrumentSize = 36;
constexpr int kBankIdSize = 8;

// Empty until a bank is loaded.
extern std::vector<uint8_t> InstrumentBank;

inline const uint8_t* Instrument(int number) { return InstrumentBank.data() + number * kInstrumentSize; }
inline const OplVoiceRecord& InstrumentVoice(int number, bool second) {
  return *reinterpret_cast<const OplVoiceRecord*>(Instrument(number) + (second ? 20 : 4));
}

// Reads the bank from the file's current position: 0 on success, -1 not.
int LoadBank(platform::DosFile& file);
// Reads the bank from the open WAD's GENMIDI resource: 0 or -1.
int LoadBankFromWad();
void ReleaseBank();

}  // namespace zeb
