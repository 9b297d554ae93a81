// The real zeb binary as a child process, driven the way a script or a
// person drives it: keys written into a pipe, or typed on a pseudo-terminal,
// while it runs; and what the kernel shows of it meanwhile (its mapped
// libraries, the system call it waits in).
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/driver.h"

namespace zeb::testing {

// Changes to the child's environment: a name and a value, or no value to
// remove the variable.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

class ZebProcess {
 public:
  enum class Input { kPipe, kTerminal };
  // Starts zeb in dir; its $TMPDIR is the folder "tmp" there. With a pipe the
  // output goes to the file "stdout" there; on a terminal (80 x 25) it is
  // collected (output()).
  ZebProcess(const ScratchDir& dir, Input input, const Environment& environment,
             const std::vector<std::string>& arguments = {});
  ~ZebProcess();
  ZebProcess(const ZebProcess&) = delete;
  ZebProcess& operator=(const ZebProcess&) = delete;

  pid_t pid() const { return pid_; }
  void Type(const std::string& bytes) const;
  // Pipe: the end of the input. Terminal: the terminal goes away.
  void CloseInput();

  // Waits until ready() holds, up to a generous limit; false after it.
  static bool WaitFor(const std::function<bool()>& ready);
  // Waits for the end of the process; false if it still runs after the limit.
  bool WaitForEnd();
  // The wait status once ended.
  int status() const { return status_; }

  // The system call the program's main thread waits in (its number), or -1.
  long MainThreadSystemCall() const;
  // Waiting for a key: blocked in a read of standard input.
  bool ReadingKeys() const;
  // The file the main thread is opening (its open or openat system call), read
  // from the process's memory; empty when it is in no such call.
  std::string MainThreadOpening() const;
  // The files mapped into the process (its libraries), from /proc.
  std::string Maps() const;
  // How many threads the process runs.
  int ThreadCount() const;
  // The holding files of stderr in the child's $TMPDIR.
  std::vector<std::string> HeldStderrFiles() const;

  // Terminal only: everything drawn so far, and the terminal's modes now.
  std::string output() const;
  termios TerminalModes() const;

 private:
  void CollectOutput(int master);
  std::filesystem::path tmp_;
  pid_t pid_ = -1;
  int input_ = -1;     // pipe's write end, or the terminal's master side
  int terminal_ = -1;  // the terminal's slave side, kept to read its modes
  bool ended_ = false;
  int status_ = 0;
  mutable std::mutex outputMutex_;
  std::string output_;
  std::atomic<bool> stopReading_{false};
  std::thread reader_;
};

// The shared libraries an ELF file names as needed (readelf -d).
std::vector<std::string> NeededLibraries(const std::string& binary);

}  // namespace zeb::testing
