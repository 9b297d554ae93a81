/*
 * Starts the program under test in a child process and feeds it input in one of two ways. With a
 * pipe, stdout and stderr go to files in the scratch folder. With an 80 x 25 pseudo-terminal,
 * which the child takes as its controlling terminal, a reader thread collects the output.
 * ZebProcess owns the child, the input descriptor and the reader; tests type into it, poll with
 * WaitFor and WaitForEnd, and inspect the child through /proc. The destructor kills a child not
 * yet reaped and joins the reader before closing the descriptor it reads.
 */
#include "tests/process_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/syscall.h>

namespace zeb::testing {

namespace fs = std::filesystem;

namespace {

// Upper bound for every WaitFor, so a hung child fails a test after 30 seconds instead of blocking
// it.
constexpr auto kPatience = std::chrono::seconds(30);

// Runs only in the forked child, so each failure leaves through _exit with 127 and skips the
// parent's copied stdio buffers and atexit handlers.
[[noreturn]] void ExecZeb(const fs::path& dir, const fs::path& tmp, const Environment& environment,
                          const std::vector<std::string>& arguments) {
  if (chdir(dir.c_str()) != 0) _exit(127);
  setenv("TMPDIR", tmp.c_str(), 1);
  // An entry with a value is set and one without is removed; this comes after TMPDIR, so an entry
  // may override it.
  for (const auto& [name, value] : environment) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  // execv wants non-const char pointers, hence the copies; argv[0] is the binary's path and the
  // list ends with nullptr.
  std::vector<std::string> copies = arguments;
  std::string program = ZEB_BINARY;
  std::vector<char*> argv{program.data()};
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ZebProcess::ZebProcess(const ScratchDir& dir, Input input, const Environment& environment,
                       const std::vector<std::string>& arguments)
    : tmp_(dir / "tmp") {
  fs::create_directories(tmp_);
  if (input == Input::kPipe) {
    int fds[2];
    // O_CLOEXEC keeps the write end out of the exec'd child, while the dup2 onto stdin clears the
    // flag on the copy, so only the read end survives.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[0], STDIN_FILENO);
      const int out = open((dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      ExecZeb(dir.path(), tmp_, environment, arguments);
    }
    // The parent keeps only the write end; in this mode no reader thread runs and output() stays
    // empty.
    close(fds[0]);
    input_ = fds[1];
    return;
  }
  input_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (input_ < 0 || grantpt(input_) != 0 || unlockpt(input_) != 0) throw std::runtime_error("pseudo-terminal");
  const std::string name = ptsname(input_);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  // The size is set on the master before the fork, so the program sees 25 rows of 80 from its
  // first query.
  ioctl(input_, TIOCSWINSZ, &size);
  terminal_ = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  pid_ = fork();
  if (pid_ == 0) {
    // A session of its own with this terminal as the controlling one, as a
    // shell in a terminal window gives it.
    setsid();
    // After setsid, this open has no O_NOCTTY, and TIOCSCTTY then makes the slave the controlling
    // terminal.
    const int slave = open(name.c_str(), O_RDWR);
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) close(slave);
    ExecZeb(dir.path(), tmp_, environment, arguments);
  }
  // The reader drains the master into output_ until CloseInput sets stopReading_.
  reader_ = std::thread(&ZebProcess::CollectOutput, this, input_);
}

ZebProcess::~ZebProcess() {
  // A child already reaped by WaitForEnd is left alone; otherwise SIGKILL and waitpid leave no
  // zombie.
  if (!ended_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  // CloseInput joins the reader before closing the master the reader polls.
  CloseInput();
  if (terminal_ >= 0) close(terminal_);
}

void ZebProcess::CollectOutput(int master) {
  char buffer[4096];
  while (!stopReading_) {
    pollfd ready{master, POLLIN, 0};
    // The 50 ms timeout lets the loop see stopReading_ even with no output; an error, or events
    // without data, end the thread.
    if (poll(&ready, 1, 50) < 0) return;
    if ((ready.revents & POLLIN) == 0) {
      if (ready.revents != 0) return;
      continue;
    }
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) return;
    std::lock_guard<std::mutex> lock(outputMutex_);
    output_.append(buffer, static_cast<size_t>(got));
  }
}

// A partial write throws rather than retrying the rest.
void ZebProcess::Type(const std::string& bytes) const {
  if (write(input_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("cannot type");
}

void ZebProcess::CloseInput() {
  stopReading_ = true;
  if (reader_.joinable()) reader_.join();
  if (input_ >= 0) close(input_);
  input_ = -1;
}

bool ZebProcess::WaitFor(const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last check after the deadline, so a condition that came true during the final sleep still
  // counts.
  return ready();
}

bool ZebProcess::WaitForEnd() {
  // WNOHANG reaps an ended child and fills status_; once ended_ is true, waitpid is not called
  // again.
  if (!ended_) ended_ = WaitFor([this] { return waitpid(pid_, &status_, WNOHANG) == pid_; });
  return ended_;
}

long ZebProcess::MainThreadSystemCall() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
  long number = -1;
  // The first word of /proc/pid/syscall is the call number; when it is not a number, the result is
  // -1.
  if (!(in >> number)) return -1;
  return number;
}

bool ZebProcess::ReadingKeys() const {
  // "number first-argument ...": a read of descriptor 0.
  std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
  long number = -1;
  std::string descriptor;
  // The kernel prints arguments in hex, so descriptor 0 appears as "0x0".
  return in >> number >> descriptor && number == SYS_read && descriptor == "0x0";
}

std::string ZebProcess::MainThreadOpening() const {
  // "number arguments... stack pc": openat's path is its second argument.
  std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
  long number = -1;
  std::string arguments[2];
  if (!(in >> number >> arguments[0] >> arguments[1])) return {};
  std::string pointer;
  if (number == SYS_openat) pointer = arguments[1];
#ifdef SYS_open
  if (number == SYS_open) pointer = arguments[0];
#endif
  if (pointer.empty()) return {};
  const uint64_t address = std::stoull(pointer, nullptr, 16);
  const int memory = open(("/proc/" + std::to_string(pid_) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (memory < 0) return {};
  std::string path;
  char byte = 0;
  // Copies the path from the child's memory one byte at a time, from the pointer argument to its
  // zero byte, at most 4096 bytes; a failed read ends it with what was read.
  while (path.size() < 4096 && pread(memory, &byte, 1, static_cast<off_t>(address + path.size())) == 1 && byte != 0)
    path += byte;
  close(memory);
  return path;
}

std::string ZebProcess::Maps() const { return ReadWhole("/proc/" + std::to_string(pid_) + "/maps"); }

int ZebProcess::ThreadCount() const {
  int count = 0;
  for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task")) ++count;
  return count;
}

std::vector<std::string> ZebProcess::HeldStderrFiles() const {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(tmp_))
    if (entry.path().filename().string().rfind("zeb-stderr-", 0) == 0) files.push_back(entry.path().string());
  return files;
}

std::string ZebProcess::output() const {
  std::lock_guard<std::mutex> lock(outputMutex_);
  return output_;
}

termios ZebProcess::TerminalModes() const {
  termios modes{};
  tcgetattr(terminal_, &modes);
  return modes;
}

std::vector<std::string> NeededLibraries(const std::string& binary) {
  FILE* pipe = popen(("readelf -d --wide '" + binary + "'").c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run readelf");
  std::vector<std::string> needed;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    const std::string text = line;
    const size_t open = text.find("Shared library: [");
    if (text.find("(NEEDED)") == std::string::npos || open == std::string::npos) continue;
    // 17 is the length of "Shared library: [", so the name runs from there to the next ']'.
    const size_t first = open + 17;
    needed.push_back(text.substr(first, text.find(']', first) - first));
  }
  // A nonzero exit of readelf throws even when lines were read.
  if (pclose(pipe) != 0) throw std::runtime_error("readelf failed on " + binary);
  return needed;
}

}  // namespace zeb::testing
