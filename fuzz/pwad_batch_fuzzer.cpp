// Lumps put into an arbitrary existing file, once through the batch writer
// and once one at a time: both must answer the same for every lump and leave
// the same bytes (or both no file). The input begins with a short script
// (how many lumps, and for each a name and a size); the rest is the file.
// A name choice with its high bit set puts a whole level under that name.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "zeb/transfer/lump_appender.h"
#include "zeb/transfer/pwad_batch_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Whether two files hold the same bytes (both missing counts as the same),
// compared piece by piece in buffers kept between inputs.
bool SameFiles(const char* a, const char* b) {
  FILE* first = std::fopen(a, "rb");
  FILE* second = std::fopen(b, "rb");
  bool same = (first == nullptr) == (second == nullptr);
  if (same && first != nullptr) {
    static uint8_t x[1 << 16], y[1 << 16];
    for (;;) {
      const size_t n = std::fread(x, 1, sizeof x, first), m = std::fread(y, 1, sizeof y, second);
      if (n != m || std::memcmp(x, y, n) != 0) same = false;
      if (!same || n < sizeof x) break;
    }
  }
  if (first != nullptr) std::fclose(first);
  if (second != nullptr) std::fclose(second);
  return same;
}

struct Lump {
  char name[8];
  Bytes data;
  bool level = false;
};

// A level under the lump's name: its marker, THINGS, LINEDEFS, and BEHAVIOR
// when the size is odd, each a piece of the lump's data.
std::vector<zeb::NamedLump> LevelOf(const Lump& lump) {
  using zeb::LumpSource;
  const size_t size = lump.data.size(), things = size / 2, linedefs = size - things;
  std::vector<zeb::NamedLump> level;
  level.emplace_back(lump.name, LumpSource::Memory(lump.data.data(), 0));
  level.emplace_back("THINGS\0\0", LumpSource::Memory(lump.data.data(), things));
  level.emplace_back("LINEDEFS", LumpSource::Memory(lump.data.data() + things, linedefs));
  if (size % 2 == 1) level.emplace_back("BEHAVIOR", LumpSource::Memory(lump.data.data(), 1));
  return level;
}

zeb::StoreResult Put(const char* pwad, const Lump& lump, bool single) {
  using zeb::LumpSource;
  if (lump.level) return single ? zeb::PutOneLevelIntoPwad(pwad, LevelOf(lump)) : zeb::PutLevelIntoPwad(pwad, LevelOf(lump));
  const LumpSource source = LumpSource::Memory(lump.data.data(), lump.data.size());
  return single ? zeb::PutOneLumpIntoPwad(pwad, lump.name, source) : zeb::PutLumpIntoPwad(pwad, lump.name, source);
}

// Names that replace each other, one that never does, and those of the
// file's own first records when it has a directory to read them from.
std::vector<std::string> Names(const uint8_t* file, size_t size) {
  std::vector<std::string> names = {"A", "B", "THINGS", "a"};
  if (size < 12) return names;
  const uint32_t count = file[4] | file[5] << 8 | file[6] << 16 | static_cast<uint32_t>(file[7]) << 24;
  const uint32_t directory = file[8] | file[9] << 8 | file[10] << 16 | static_cast<uint32_t>(file[11]) << 24;
  for (uint32_t i = 0; i < count && i < 4; ++i) {
    const uint64_t at = static_cast<uint64_t>(directory) + 16 * i + 8;
    if (at + 8 > size) break;
    names.emplace_back(reinterpret_cast<const char*>(file + at), 8);
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zeb::fuzz::PrepareWorkspace();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t count = 1 + (data[0] & 7);
  const size_t script = 1 + 2 * count;
  if (size < script) return 0;
  const uint8_t* file = data + script;
  const size_t fileSize = size - script;
  const std::vector<std::string> names = Names(file, fileSize);

  std::vector<Lump> lumps(count);
  for (size_t i = 0; i < count; ++i) {
    const std::string& name = names[(data[1 + 2 * i] & 0x7F) % names.size()];
    lumps[i].level = (data[1 + 2 * i] & 0x80) != 0;
    std::memset(lumps[i].name, 0, 8);
    std::memcpy(lumps[i].name, name.data(), std::min<size_t>(8, name.size()));
    // Small lumps are collected; from 250 on they are larger than the
    // batch's pieces and go straight into the file.
    const uint8_t s = data[2 + 2 * i];
    lumps[i].data.assign(s < 250 ? s : (size_t{64} << 10) + s, static_cast<uint8_t>(i * 31 + s));
  }

  const bool withFile = (data[0] & 8) == 0;
  for (const char* name : {"BATCH.WAD", "SINGLE.WAD"}) {
    std::remove(name);
    if (withFile) zeb::fuzz::InputAsFile(name, file, fileSize);
  }
  std::vector<zeb::StoreResult> batch, single;
  {
    // Left without End, as when the program ends inside a batch: finished
    // quietly, without messages to show.
    zeb::PwadBatch pwads(nullptr);
    for (const Lump& lump : lumps) batch.push_back(Put("BATCH.WAD", lump, false));
  }
  for (const Lump& lump : lumps) single.push_back(Put("SINGLE.WAD", lump, true));
  if (batch != single) std::abort();
  if (!SameFiles("BATCH.WAD", "SINGLE.WAD")) std::abort();
  return 0;
}
