// The terminal presenter with its standard streams on files: curses draws
// into a file instead of a terminal, keys come from a file, so the whole path
// from bytes in to bytes out runs without a terminal.
#include "zeb/platform/terminal_presenter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "zeb/platform/machine.h"
#include "zeb/platform/presenter_factory.h"
#include "zeb/platform/stream_presenter.h"

namespace zeb::platform {
namespace {

// Puts a temporary file in place of one standard descriptor for the life of
// the object.
class RedirectedFd {
 public:
  RedirectedFd(int fd, const std::string& content = {}) : fd_(fd) {
    file_ = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), file_);
    std::fflush(file_);
    std::rewind(file_);
    if (fd == STDOUT_FILENO) std::fflush(stdout);
    if (fd == STDERR_FILENO) std::fflush(stderr);
    saved_ = dup(fd);
    dup2(fileno(file_), fd);
    if (fd == STDIN_FILENO) clearerr(stdin);
  }
  ~RedirectedFd() { Restore(); }
  void Restore() {
    if (saved_ < 0) return;
    if (fd_ == STDOUT_FILENO) std::fflush(stdout);
    if (fd_ == STDERR_FILENO) std::fflush(stderr);
    dup2(saved_, fd_);
    close(saved_);
    saved_ = -1;
    if (fd_ == STDIN_FILENO) clearerr(stdin);
  }
  std::string Content() const {
    std::string text;
    char buffer[4096];
    ssize_t n;
    off_t at = 0;
    while ((n = pread(fileno(file_), buffer, sizeof buffer, at)) > 0) {
      text.append(buffer, static_cast<size_t>(n));
      at += n;
    }
    return text;
  }

 private:
  int fd_;
  int saved_ = -1;
  FILE* file_;
};

// Sets an environment variable (or removes it, with nullptr) and puts the
// old value back at the end: later tests in this process start programs
// that must not inherit it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    if (old != nullptr) old_ = old;
    had_ = old != nullptr;
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

std::vector<KeyEvent> DrainKeys(Machine& machine) {
  std::vector<KeyEvent> keys;
  while (!machine.KeyBufferEmpty()) {
    uint8_t code = machine.ReadKey();
    keys.push_back({code, machine.shiftState == kShiftAlt});
  }
  return keys;
}

TEST(TerminalPresenterTest, WithoutATerminalTheStreamPresenterIsChosen) {
  RedirectedFd in(STDIN_FILENO);
  auto presenter = MakeInteractivePresenter();
  EXPECT_NE(dynamic_cast<StreamPresenter*>(presenter.get()), nullptr);
}

TEST(TerminalPresenterTest, ConsoleOutputBeforeTheScreenIsTakenIsPlainUtf8) {
  RedirectedFd out(STDOUT_FILENO);
  {
    TerminalPresenter presenter;
    presenter.ConsoleOutput("\360 ZEB v1.2\n\360 Reading 3649 entries...\n");
  }
  out.Restore();
  EXPECT_EQ(out.Content(), "\u2261 ZEB v1.2\n\u2261 Reading 3649 entries...\n");
}

TEST(TerminalPresenterTest, CursesRunsOnTheAlternateScreenAndTranslatesKeys) {
  // Down as xterm sends it in keypad mode, ALT+S, RET, Backspace, F12, a
  // kitty answer that must vanish, ALT+C, and a bare ESC at the end.
  const std::string typed = "\033OB\033s\r\177\033[24~\033_Gi=1;OK\033\\\033c\033";
  ScopedEnv term("TERM", "xterm-256color");
  ScopedEnv lines("LINES", "25");  // a file has no window size
  ScopedEnv columns("COLUMNS", "80");
  ScopedEnv colorterm("COLORTERM", nullptr);
  ScopedEnv graphics("ZEB_GRAPHICS", nullptr);
  auto machine = std::make_unique<Machine>();
  machine->Reset();
  machine->screenOwned = true;
  for (int i = 0; i < kTextBytes; i += 2) machine->textMemory[i + 1] = 0x1F;
  machine->TextChar(28, 2) = 0xF0;  // ≡
  machine->TextChar(30, 2) = 'Z';
  machine->TextChar(3, 4) = 0x0D;  // the note of the music indicator
  machine->SetCursor(1, 1);

  RedirectedFd in(STDIN_FILENO, typed);
  RedirectedFd out(STDOUT_FILENO);
  RedirectedFd err(STDERR_FILENO);
  std::string duringCurses, stderrDuringCurses;
  std::vector<KeyEvent> keys;
  {
    TerminalPresenter presenter;
    machine->SetPresenter(&presenter);
    presenter.Refresh(*machine);
    std::fprintf(stderr, "library noise\n");
    std::fflush(stderr);
    stderrDuringCurses = err.Content();
    for (int i = 0; i < 20 && keys.size() < 12; ++i) {
      presenter.WaitForInput(*machine);
      auto more = DrainKeys(*machine);
      keys.insert(keys.end(), more.begin(), more.end());
    }
    duringCurses = out.Content();
    presenter.Shutdown(*machine);
    machine->SetPresenter(nullptr);
  }
  std::string all = out.Content();
  err.Restore();
  out.Restore();
  in.Restore();

  // The alternate screen is entered first and left at the end.
  EXPECT_NE(duringCurses.find("\033[?1049h"), std::string::npos);
  EXPECT_EQ(duringCurses.find("\033[?1049l"), std::string::npos);
  EXPECT_NE(all.rfind("\033[?1049l"), std::string::npos);
  // Glyphs of code page 437, control codes included.
  EXPECT_NE(duringCurses.find("\u2261"), std::string::npos);
  EXPECT_NE(duringCurses.find("\u266A"), std::string::npos);
  // Nothing printed on stderr reached the file while curses had the screen;
  // it comes afterwards.
  EXPECT_EQ(stderrDuringCurses, "");
  EXPECT_EQ(err.Content(), "library noise\n");

  std::vector<std::pair<int, bool>> expected = {{0, false}, {80, false}, {0, true},  {31, true}, {13, false},
                                                {8, false}, {0, false},  {134, false}, {0, true}, {46, true},
                                                {27, false}};
  ASSERT_GE(keys.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(keys[i].code, expected[i].first);
    EXPECT_EQ(keys[i].alt, expected[i].second);
  }
}

}  // namespace
}  // namespace zeb::platform
