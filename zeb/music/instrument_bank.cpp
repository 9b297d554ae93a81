/*
 * Loads the FM instrument bank into InstrumentBank, from a stream or from the open WAD's GENMIDI
 * entry, and keeps it until ReleaseBank empties it.
 */
#include "zeb/music/instrument_bank.h"

#include <cstring>

#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"

namespace zeb {

std::vector<uint8_t> InstrumentBank;

int LoadBank(platform::DosFile& file) {
  char id[kBankIdSize];
  if (file.Read(id, sizeof id) != sizeof id || std::memcmp(id, "#OPL_II#", kBankIdSize) != 0) return -1;
  // The read goes to a local buffer, so a failed load leaves the earlier bank in place.
  std::vector<uint8_t> bank(kInstrumentCount * kInstrumentSize, 0);
  if (file.Read(bank.data(), bank.size()) != bank.size()) return -1;
  InstrumentBank = std::move(bank);
  return 0;
}

int LoadBankFromWad() {
  if (!OpenWad) return -1;
  for (int32_t i = 0; i < EntryCount; ++i) {
    const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(i)];
    // Only the first GENMIDI entry counts, and it needs at least 8 + 175 × 36 = 6308 bytes.
    if (std::strcmp(entry.name, "GENMIDI") != 0) continue;
    // The bank must lie inside the resource, not run on into the next one.
    if (entry.size < kBankIdSize + kInstrumentCount * kInstrumentSize) return -1;
    if (!OpenWad->Seek(entry.offset)) return -1;
    return LoadBank(*OpenWad);
  }
  return -1;
}

void ReleaseBank() { InstrumentBank = {}; }

}  // namespace zeb
