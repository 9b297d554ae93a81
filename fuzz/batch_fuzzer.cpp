// The batch operations on an arbitrary PWAD against a small fixed IWAD, run
// as the command line runs them. The first input byte chooses the
// operation; the rest is the PWAD. What must hold whatever the PWAD is: a
// merge that succeeded is undone byte for byte by the restore, a failed
// operation leaves both files as they were, and "ZEB.TMP" never stays.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "zeb/app/startup.h"
#include "zeb/platform/headless_presenter.h"
#include "zeb/platform/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Whether the file holds exactly size bytes: read back after every run, in
// blocks through a buffer kept from run to run.
bool FileHolds(const char* name, const uint8_t* bytes, size_t size) {
  static std::vector<uint8_t> block(16 << 10);
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t done = 0;
  bool same = true;
  for (;;) {
    const ssize_t n = read(fd, block.data(), block.size());
    if (n <= 0) {
      same = same && n == 0;
      break;
    }
    const size_t got = static_cast<size_t>(n);
    if (got > size - done || std::memcmp(block.data(), bytes + done, got) != 0) {
      same = false;
      break;
    }
    done += got;
  }
  close(fd);
  return same && done == size;
}

bool FileHolds(const char* name, const Bytes& bytes) { return FileHolds(name, bytes.data(), bytes.size()); }

void WriteFile(const char* name, const uint8_t* bytes, size_t size) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  if (size > 0 && write(fd, bytes, size) != static_cast<ssize_t>(size)) std::abort();
  close(fd);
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

// Records may claim up to 2 GB, which the operations write out as zeros: a
// file-size limit keeps each run small (well above the 30 kB a merge of the
// largest input makes), and its failed writes exercise the rollback. It
// holds only while the operation runs: libFuzzer's log, written between the
// runs, may grow past it. (A report made during a run, a crash's, goes to a
// log longer than the limit only where that log is not a file: fuzz/run.sh
// hands the target a pipe.)
class FileSizeLimitWhileRunning {
 public:
  FileSizeLimitWhileRunning() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Past the limit a write fails as on a full disk, as the program
    // itself ignores the signal (libFuzzer would take it for a crash).
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit{kLimit < saved_.rlim_max ? kLimit : saved_.rlim_max, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimitWhileRunning() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }
  FileSizeLimitWhileRunning(const FileSizeLimitWhileRunning&) = delete;
  FileSizeLimitWhileRunning& operator=(const FileSizeLimitWhileRunning&) = delete;

 private:
  static constexpr rlim_t kLimit = 64 << 10;
  rlimit saved_{};
  sighandler_t previous_ = SIG_DFL;
};

std::string Run(const std::vector<std::string>& arguments) {
  zeb::platform::HeadlessPresenter presenter;
  presenter.AddKeys("y");
  auto& pc = zeb::platform::Pc();
  pc.SetPresenter(&presenter);
  {
    FileSizeLimitWhileRunning limit;
    zeb::ZebMain(arguments);
  }
  pc.SetPresenter(nullptr);
  return presenter.console();
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zeb::fuzz::PrepareWorkspace();
  // The batch operations play nothing: the PC starts without a sound card,
  // instead of building its FM chips again at every run (a third of the
  // time of a run).
  setenv("ZEB_SOUND_CARD", "none", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* options[] = {"-merge", "-as", "-af", "-c"};
  const std::string option = options[data[0] % 4];
  const uint8_t* pwad = data + 1;
  const size_t pwadSize = size - 1;
  // The IWAD is written again only where the last run may have left it
  // changed; every check below reads it back.
  static bool iwadAsWritten = false;
  if (!iwadAsWritten) WriteFile("DOOM2.WAD", Iwad().data(), Iwad().size());
  iwadAsWritten = false;
  WriteFile("PATCH.WAD", pwad, pwadSize);
  std::remove("ZEB.TMP");

  const std::string console = Run({option, "PATCH.WAD"});
  if (zeb::fuzz::FileExists("ZEB.TMP")) std::abort();
  if (option == "-merge") {
    if (Contains(console, "merging failed")) {
      if (!FileHolds("DOOM2.WAD", Iwad()) || !FileHolds("PATCH.WAD", pwad, pwadSize)) std::abort();
      iwadAsWritten = true;
    } else if (Contains(console, "merging successfull")) {
      const std::string restore = Run({"-restore"});
      if (!Contains(restore, "restoring successfull") || !FileHolds("DOOM2.WAD", Iwad())) std::abort();
      iwadAsWritten = true;
    }
    return 0;
  }
  if (!FileHolds("DOOM2.WAD", Iwad())) std::abort();
  iwadAsWritten = true;
  if (!Contains(console, "Done.") && !FileHolds("PATCH.WAD", pwad, pwadSize)) std::abort();
  return 0;
}
