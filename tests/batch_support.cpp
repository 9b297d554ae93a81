/*
 * Builds and reads little-endian WAD images in memory, parses the text an external Python lister
 * prints, and runs programs in forked children. BuildWad, BuildWadDirectoryFirst and ParseWad
 * share one layout: a 12-byte header of four-byte kind, lump count and directory offset, then
 * 16-byte records of offset, size and a zero-padded 8-byte name. RunZebProcess connects the
 * child's standard input and output to pipes and applies limits and environment only after fork,
 * leaving the test process untouched. FileSizeLimit instead changes the current process until it
 * is destroyed.
 */
#include "tests/batch_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace zeb::testing {

// Little-endian: bytes 10 27 00 00 (hex) read as 0x2710 = 10000; at() throws std::out_of_range
// when fewer than four bytes remain.
uint32_t GetU32(const Bytes& bytes, size_t at) {
  return static_cast<uint32_t>(bytes.at(at)) | static_cast<uint32_t>(bytes.at(at + 1)) << 8 |
         static_cast<uint32_t>(bytes.at(at + 2)) << 16 | static_cast<uint32_t>(bytes.at(at + 3)) << 24;
}

void PutU32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

FileSizeLimit::FileSizeLimit(int64_t bytes) {
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  savedCurrent_ = saved.rlim_cur;
  savedMaximum_ = saved.rlim_max;
  // SIGXFSZ is ignored before the limit is lowered, so a write past it fails with an error instead
  // of ending the process; the hard limit is kept so the destructor can raise the soft one back.
  previousHandler_ = signal(SIGXFSZ, SIG_IGN);
  rlimit limit{static_cast<rlim_t>(bytes), saved.rlim_max};
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit saved{static_cast<rlim_t>(savedCurrent_), static_cast<rlim_t>(savedMaximum_)};
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previousHandler_);
}

int TestWad::Find(const std::string& name) const {
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].name == name) return static_cast<int>(i);
  return -1;
}

// Record i is read at directoryOffset + 16 * i; a name stops at its first NUL or after 8 bytes. A
// negative count gives no records, and a directory reaching past the file makes at() throw.
TestWad ParseWad(const Bytes& file) {
  TestWad wad;
  wad.kind.assign(file.begin(), file.begin() + 4);
  wad.count = static_cast<int32_t>(GetU32(file, 4));
  wad.directoryOffset = static_cast<int32_t>(GetU32(file, 8));
  for (int32_t i = 0; i < wad.count; ++i) {
    size_t at = static_cast<size_t>(wad.directoryOffset) + 16 * static_cast<size_t>(i);
    TestRecord record;
    record.offset = static_cast<int32_t>(GetU32(file, at));
    record.size = static_cast<int32_t>(GetU32(file, at + 4));
    record.name.assign(reinterpret_cast<const char*>(&file.at(at + 8)), strnlen(reinterpret_cast<const char*>(&file.at(at + 8)), 8));
    record.raw.assign(file.begin() + at, file.begin() + at + 16);
    wad.records.push_back(record);
  }
  return wad;
}

Bytes LumpData(const Bytes& file, const TestRecord& record) {
  if (record.size <= 0) return {};
  return Bytes(file.begin() + record.offset, file.begin() + record.offset + record.size);
}

Bytes LumpNamed(const Bytes& file, const std::string& name) {
  TestWad wad = ParseWad(file);
  int index = wad.Find(name);
  if (index < 0) throw std::runtime_error("no lump " + name);
  return LumpData(file, wad.records[index]);
}

namespace {

void AppendRecord(Bytes& out, uint32_t offset, uint32_t size, const std::string& name) {
  size_t at = out.size();
  // The record is zero-filled first, so names shorter than 8 bytes are NUL-padded; longer ones are
  // cut at 8.
  out.resize(at + 16, 0);
  PutU32(out, at, offset);
  PutU32(out, at + 4, size);
  std::memcpy(&out[at + 8], name.data(), std::min<size_t>(name.size(), 8));
}

}  // namespace

// Data starts right after the 12-byte header: for lumps of 3 and 5 bytes the offsets are 12 and
// 15, the directory sits at 20 and the file ends at 52. The kind must hold at least four
// characters, as four are copied.
Bytes BuildWad(const std::string& kind, const std::vector<TestLump>& lumps) {
  Bytes out(12, 0);
  std::memcpy(out.data(), kind.data(), 4);
  std::vector<uint32_t> offsets;
  for (const auto& [name, data] : lumps) {
    offsets.push_back(static_cast<uint32_t>(out.size()));
    out.insert(out.end(), data.begin(), data.end());
  }
  PutU32(out, 4, static_cast<uint32_t>(lumps.size()));
  PutU32(out, 8, static_cast<uint32_t>(out.size()));
  for (size_t i = 0; i < lumps.size(); ++i)
    AppendRecord(out, offsets[i], static_cast<uint32_t>(lumps[i].second.size()), lumps[i].first);
  return out;
}

Bytes BuildWadDirectoryFirst(const std::string& kind, const std::vector<TestLump>& lumps) {
  Bytes out(12, 0);
  std::memcpy(out.data(), kind.data(), 4);
  PutU32(out, 4, static_cast<uint32_t>(lumps.size()));
  PutU32(out, 8, 12);
  // Data starts after the header and all records: for lumps of 3 and 5 bytes the records point at
  // 44 and 47, and the file again ends at 52.
  uint32_t offset = 12 + 16 * static_cast<uint32_t>(lumps.size());
  for (const auto& [name, data] : lumps) {
    AppendRecord(out, offset, static_cast<uint32_t>(data.size()), name);
    offset += static_cast<uint32_t>(data.size());
  }
  for (const auto& lump : lumps) out.insert(out.end(), lump.second.begin(), lump.second.end());
  return out;
}

Bytes OneSpriteOneFlatIwad() {
  return BuildWad("IWAD", {{"PLAYPAL", Filled(768, 1)},
                           {"S_START", {}},
                           {"TROOA1", Filled(100, 2)},
                           {"S_END", {}},
                           {"F_START", {}},
                           {"FLAT1", Filled(4096, 3)},
                           {"F_END", {}}});
}

Listing ListWad(const std::string& path) {
  std::string command = std::string("/usr/bin/python3 ") + ZEB_SOURCE_DIR + "/tests/tools/wad_lumps.py '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run python3");
  std::string text;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  // The listing counts as valid only when the script exits normally with status 0; the text is
  // parsed either way.
  int status = pclose(pipe);
  Listing listing;
  listing.valid = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::istringstream lines(text);
  lines >> listing.kind >> listing.count >> listing.directoryOffset >> listing.length;
  ListedLump lump;
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    // The name may be empty: split from the right.
    size_t c = line.rfind(' '), b = line.rfind(' ', c - 1), a = line.rfind(' ', b - 1);
    // For "A B 7 12 h" the spaces found are at 8, 5 and 3, giving name "A B", size 7, offset 12
    // and hash h; for " 7 12 h" the name is empty.
    lump.name = line.substr(0, a);
    lump.size = std::stoll(line.substr(a + 1, b - a - 1));
    lump.offset = std::stoll(line.substr(b + 1, c - b - 1));
    lump.sha1 = line.substr(c + 1);
    listing.lumps.push_back(lump);
  }
  return listing;
}

std::string RunZebProcess(const ScratchDir& dir, const std::vector<std::string>& arguments, const std::string& input,
                          int64_t fileSizeLimit) {
  ChildLimits limits;
  limits.fileSize = fileSizeLimit;
  return RunZebProcess(dir, arguments, input, limits).output;
}

ChildRun RunZebProcess(const ScratchDir& dir, const std::vector<std::string>& arguments, const std::string& input,
                       const ChildLimits& limits) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
  pid_t child = fork();
  if (child == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    // Each end is closed after dup2 so only the standard descriptors stay open; otherwise the
    // child would hold the write end of its own input and never see end of file.
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    // Exit status 127 marks a failure before the program starts, for chdir here and for execv
    // below.
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    if (limits.fileSize >= 0) {
      signal(SIGXFSZ, limits.ignoreFileSizeSignal ? SIG_IGN : SIG_DFL);
      rlimit limit{static_cast<rlim_t>(limits.fileSize), static_cast<rlim_t>(limits.fileSize)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (limits.addressSpace >= 0) {
      rlimit limit{static_cast<rlim_t>(limits.addressSpace), static_cast<rlim_t>(limits.addressSpace)};
      setrlimit(RLIMIT_AS, &limit);
    }
    for (const auto& [variable, value] : limits.environment) setenv(variable.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    std::string program = ZEB_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  // The parent closes the ends it does not use; while it held out[1], the read below would never
  // return 0.
  close(out[1]);
  if (!input.empty() && write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
    throw std::runtime_error("write to child");
  // Closing the write end gives the child end of file once it has read all of the input.
  close(in[1]);
  std::string output;
  char buffer[65536];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {output, status};
}

int RunQuietly(const std::vector<std::string>& command, const std::string& workingDirectory) {
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (chdir(workingDirectory.c_str()) != 0) _exit(127);
    std::vector<std::string> copies = command;
    std::vector<char*> argv;
    for (std::string& part : copies) argv.push_back(part.data());
    argv.push_back(nullptr);
    // execv does not search PATH, so command[0] must be a path to the program.
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal gives -1; a failed chdir or exec gives 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zeb::testing
