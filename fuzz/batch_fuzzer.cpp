// The batch operations on an arbitrary PWAD against a small fixed IWAD, run
// as the command line runs them. The first input byte chooses the
// operation; the rest is the PWAD. What must hold whatever the PWAD is: a
// merge that succeeded is undone byte for byte by the restore, a failed
// operation leaves both files as they were, and "ZEB.TMP" never stays.
#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "zeb/core/startup.h"
#include "zeb/platform/headless_presenter.h"
#include "zeb/platform/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const char* name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An IWAD with every section the operations look for.
Bytes SmallIwad() {
  struct Lump {
    const char* name;
    size_t size;
  };
  const Lump lumps[] = {{"PLAYPAL", 768}, {"S_START", 0}, {"TROOA1", 100}, {"POSSA1", 60}, {"S_END", 0},
                        {"P_START", 0},   {"WALL1", 64},  {"P_END", 0},    {"F_START", 0}, {"FLAT1", 4096},
                        {"FLAT2", 4096},  {"F_END", 0},   {"DSPISTOL", 50}};
  Bytes wad(12);
  Bytes directory;
  uint8_t seed = 1;
  for (const Lump& lump : lumps) {
    const uint32_t offset = static_cast<uint32_t>(wad.size());
    for (size_t i = 0; i < lump.size; ++i) wad.push_back(static_cast<uint8_t>(seed * 31 + i * 13));
    uint8_t record[16] = {};
    for (int i = 0; i < 4; ++i) {
      record[i] = static_cast<uint8_t>(offset >> (8 * i));
      record[4 + i] = static_cast<uint8_t>(lump.size >> (8 * i));
    }
    std::memcpy(record + 8, lump.name, std::strlen(lump.name));
    directory.insert(directory.end(), record, record + 16);
    ++seed;
  }
  const uint32_t directoryOffset = static_cast<uint32_t>(wad.size());
  const uint32_t count = static_cast<uint32_t>(std::size(lumps));
  wad.insert(wad.end(), directory.begin(), directory.end());
  std::memcpy(wad.data(), "IWAD", 4);
  for (int i = 0; i < 4; ++i) {
    wad[4 + i] = static_cast<uint8_t>(count >> (8 * i));
    wad[8 + i] = static_cast<uint8_t>(directoryOffset >> (8 * i));
  }
  return wad;
}

const Bytes& Iwad() {
  static const Bytes iwad = SmallIwad();
  return iwad;
}

std::string Run(const std::vector<std::string>& arguments) {
  zeb::platform::HeadlessPresenter presenter;
  presenter.AddKeys("y");
  auto& pc = zeb::platform::Pc();
  pc.SetPresenter(&presenter);
  zeb::ZebMain(arguments);
  pc.SetPresenter(nullptr);
  return presenter.console();
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zeb::fuzz::PrepareWorkspace();
  // Records may claim up to 2 GB, which the operations write out as zeros:
  // a file-size limit keeps each run small, and its failed writes exercise
  // the rollback. SIGXFSZ is ignored at each run, as the program does
  // (libFuzzer installs its own handler after this).
  rlimit limit{256 << 10, 256 << 10};
  setrlimit(RLIMIT_FSIZE, &limit);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  signal(SIGXFSZ, SIG_IGN);
  const char* options[] = {"-merge", "-as", "-af", "-c"};
  const std::string option = options[data[0] % 4];
  const Bytes pwad(data + 1, data + size);
  WriteFile("DOOM2.WAD", Iwad());
  WriteFile("PATCH.WAD", pwad);
  std::remove("ZEB.TMP");

  const std::string console = Run({option, "PATCH.WAD"});
  if (zeb::fuzz::FileExists("ZEB.TMP")) std::abort();
  if (option == "-merge") {
    if (Contains(console, "merging failed")) {
      if (ReadFile("DOOM2.WAD") != Iwad() || ReadFile("PATCH.WAD") != pwad) std::abort();
    } else if (Contains(console, "merging successfull")) {
      const std::string restore = Run({"-restore"});
      if (!Contains(restore, "restoring successfull") || ReadFile("DOOM2.WAD") != Iwad()) std::abort();
    }
    return 0;
  }
  if (ReadFile("DOOM2.WAD") != Iwad()) std::abort();
  if (!Contains(console, "Done.") && ReadFile("PATCH.WAD") != pwad) std::abort();
  return 0;
}
