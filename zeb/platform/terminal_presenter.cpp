#include "zeb/platform/terminal_presenter.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "zeb/platform/cp437.h"
#include "zeb/platform/terminal_keys.h"
#include "zeb/platform/termination_signals.h"
#include "zeb/platform/terminal_screen.h"
#include "zeb/platform/terminal_terminfo.h"
#include "zeb/platform/terminal_text_view.h"

namespace zeb::platform {

namespace {

// A bare ESC must reach the program quickly; sequences from the terminal
// arrive in one piece well within this.
constexpr int kEscapeDelayMs = 25;
// How long to wait for the rest of an escape sequence that has begun.
constexpr int kSequenceByteWaitMs = 10;
// Pictures drawn from a busy-wait: at most this often.
constexpr auto kPicturePollInterval = std::chrono::milliseconds(40);

TerminalPresenter* g_active = nullptr;

void RestoreActiveTerminal() {
  if (g_active != nullptr) g_active->EmergencyRestore();
}

void WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// Console text and screen output may go to different files: flush the
// console's stream first either way.
void WriteRaw(int fd, std::string_view bytes) {
  std::fflush(stdout);
  WriteAll(fd, bytes);
}

// curses draws the glyphs as wide characters only under a UTF-8 locale.
void EnsureUtf8Locale() {
  std::setlocale(LC_ALL, "");
  std::string_view codeset = nl_langinfo(CODESET);
  if (codeset != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
}

std::string TerminfoString(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// Pixel size of a cell, for the picture's aspect; a usual 1 : 2 cell when
// the terminal does not say.
void CellSize(int fd, int& width, int& height) {
  width = 10;
  height = 20;
  struct winsize size = {};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_ypixel > 0 && size.ws_col > 0 &&
      size.ws_row > 0) {
    width = size.ws_xpixel / size.ws_col;
    height = size.ws_ypixel / size.ws_row;
  }
}

}  // namespace

TerminalPresenter::TerminalPresenter(int screenFd) : screenFd_(screenFd) {}

TerminalPresenter::~TerminalPresenter() {
  End();
  if (screenFile_ != nullptr && screenFile_ != stdout) std::fclose(screenFile_);
}

// --- starting and ending curses ---

bool TerminalPresenter::Start() {
  EnsureUtf8Locale();
  if (screenFile_ == nullptr) screenFile_ = screenFd_ == STDOUT_FILENO ? stdout : fdopen(screenFd_, "w");
  if (screenFile_ == nullptr) {
    startFailed_ = true;
    return false;
  }
  // Whatever a library prints on stderr would land in the middle of the
  // screen; it is kept and shown after the screen is given back.
  stderrCapture_.Begin();
  // Ours before curses starts, so that curses keeps its own out of the way
  // and the original handlers come back at the end.
  g_active = this;
  SetTerminalRestorer(RestoreActiveTerminal);
  HoldTerminationHandlers();
  for (const std::string& name : TerminfoCandidates(std::getenv("TERM"), std::getenv("COLORTERM"))) {
    if (!TerminfoEntryExists(name)) continue;
    screen_ = newterm(name.c_str(), screenFile_, stdin);
    if (screen_ != nullptr) break;
  }
  if (screen_ == nullptr) {
    ReleaseTerminationHandlers();
    SetTerminalRestorer(nullptr);
    g_active = nullptr;
    stderrCapture_.End();
    startFailed_ = true;
    return false;
  }
  set_term(screen_);
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  int colours = 8, pairs = 64;
  if (has_colors()) {
    start_color();
    colours = COLORS;
    pairs = COLOR_PAIRS;
  }
  depth_ = DepthFromColourCount(colours);
  textView_ = std::make_unique<TextView>(depth_, pairs);

  const char* forcedName = std::getenv("ZEB_GRAPHICS");
  std::optional<GraphicsMode> forced = forcedName != nullptr ? ParseGraphicsMode(forcedName) : std::nullopt;
  bool multiplexer = InsideMultiplexer(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY"));
  // Pictures are written past curses, so they may use 24-bit colour whenever
  // the terminal says it has it, even if its description lacks it.
  ColourDepth pictureDepth = ColourTermIsTrueColour(std::getenv("COLORTERM")) ? ColourDepth::kTrueColour : depth_;
  pictureRenderer_ = std::make_unique<PictureRenderer>(forced, pictureDepth, multiplexer);
  lastVga_ = std::make_unique<uint8_t[]>(kVgaBytes);

  active_ = true;
  showingNotice_ = false;
  showingPicture_ = false;
  pictureValid_ = false;
  return true;
}

void TerminalPresenter::End() {
  if (!active_) return;
  if (showingPicture_) WriteRaw(screenFd_, pictureRenderer_->Erase());
  // A terminal resized meanwhile (tmux) can carry rows of the alternate
  // screen over to the ordinary one as it leaves; an erased screen carries
  // nothing along.
  WriteRaw(screenFd_, TerminfoString("clear"));
  curs_set(1);
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
  active_ = false;
  textView_.reset();
  pictureRenderer_.reset();
  ReleaseTerminationHandlers();
  SetTerminalRestorer(nullptr);
  g_active = nullptr;
  stderrCapture_.End();
}

void TerminalPresenter::EmergencyRestore() {
  if (!active_) return;
  if (showingPicture_) WriteAll(screenFd_, pictureRenderer_->Erase());
  endwin();
  active_ = false;
}

bool TerminalPresenter::EnsureStarted(Machine& machine) {
  if (!active_ && !startFailed_ && machine.screenOwned) Start();
  return active_;
}

// --- showing ---

void TerminalPresenter::Show(Machine& machine, bool polling) {
  if (machine.videoMode == 0x13) {
    ShowPicture(machine, polling);
    return;
  }
  if (LINES < kTextRows || COLS < kTextColumns) {
    LeavePicture();
    werase(stdscr);
    auto lines = TooSmallNotice(COLS, LINES);
    for (size_t i = 0; i < lines.size() && static_cast<int>(i) < LINES; ++i)
      mvwaddnstr(stdscr, static_cast<int>(i), 0, lines[i].c_str(), COLS);
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
    showingNotice_ = true;
    textView_->Invalidate();
    return;
  }
  ShowText(machine);
}

void TerminalPresenter::ShowText(Machine& machine) {
  LeavePicture();
  if (showingNotice_) {
    werase(stdscr);
    clearok(curscr, TRUE);
    showingNotice_ = false;
  }
  textView_->Draw(machine.textMemory, machine.dac, machine.cursorColumn, machine.cursorRow);
}

void TerminalPresenter::LeavePicture() {
  if (!showingPicture_) return;
  WriteRaw(screenFd_, pictureRenderer_->Erase());
  showingPicture_ = false;
  // The picture went past curses: every cell must be written again.
  clearok(curscr, TRUE);
  textView_->Invalidate();
}

void TerminalPresenter::ShowPicture(Machine& machine, bool polling) {
  if (!showingPicture_ || pictureColumns_ != COLS || pictureRows_ != LINES) {
    // A black frame around the picture, drawn by curses so that it knows.
    werase(stdscr);
    clearok(curscr, TRUE);
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
    showingPicture_ = true;
    showingNotice_ = false;
    pictureValid_ = false;
    pictureColumns_ = COLS;
    pictureRows_ = LINES;
    textView_->Invalidate();
  }
  if (pictureValid_ && std::memcmp(lastVga_.get(), machine.vgaMemory, kVgaBytes) == 0 &&
      std::memcmp(lastDac_, machine.dac, sizeof lastDac_) == 0)
    return;
  auto now = std::chrono::steady_clock::now();
  if (polling && pictureValid_ && now - lastPicture_ < kPicturePollInterval) return;
  lastPicture_ = now;
  int cellWidth, cellHeight;
  CellSize(screenFd_, cellWidth, cellHeight);
  // A sixel picture touching the last row would scroll the screen.
  int rows = pictureRenderer_->mode() == GraphicsMode::kSixel ? LINES - 1 : LINES;
  PictureBox box = FitPicture(COLS, rows, cellWidth, cellHeight);
  WriteRaw(screenFd_, pictureRenderer_->Render(machine.vgaMemory, machine.dac, box, cellWidth, cellHeight));
  std::memcpy(lastVga_.get(), machine.vgaMemory, kVgaBytes);
  std::memcpy(lastDac_, machine.dac, sizeof lastDac_);
  pictureValid_ = true;
}

void TerminalPresenter::Refresh(Machine& machine) {
  if (EnsureStarted(machine)) Show(machine);
}

// --- keys ---

void TerminalPresenter::WaitForInput(Machine& machine) {
  if (!EnsureStarted(machine)) {
    ReadRawByte(machine);
    return;
  }
  Show(machine);
  while (!ReadKeys(machine, true)) {
  }
}

void TerminalPresenter::PollInput(Machine& machine) {
  if (!EnsureStarted(machine)) return;
  Show(machine, true);
  ReadKeys(machine, false);
}

bool TerminalPresenter::ReadKeys(Machine& machine, bool wait) {
  bool pushed = false;
  auto push = [&](std::optional<DosKey> key) {
    if (!key) return;
    if (key->extended) machine.PushExtendedKey(key->code, key->alt);
    else machine.PushKey(key->code, key->alt);
    pushed = true;
  };
  for (;;) {
    wtimeout(stdscr, wait && !pushed ? -1 : 0);
    wint_t ch = 0;
    int result = wget_wch(stdscr, &ch);
    if (result == ERR) {
      if (!wait || pushed) return pushed;
      // A blocking read that fails again and again: the terminal is gone.
      // Leave like a closed input, with ESC.
      if (++closedInputReads_ > 100) {
        machine.PushKey(27);
        return true;
      }
      continue;
    }
    closedInputReads_ = 0;
    if (result == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) {
        clearok(curscr, TRUE);
        textView_->Invalidate();
        pictureValid_ = false;
        Show(machine);
        continue;
      }
      push(TranslateCursesKey(static_cast<int>(ch)));
      continue;
    }
    if (ch == 27) {
      pushed = HandleEscape(machine) || pushed;
      continue;
    }
    push(TranslateCharacter(static_cast<char32_t>(ch)));
  }
}

bool TerminalPresenter::HandleEscape(Machine& machine) {
  wtimeout(stdscr, 0);
  wint_t next = 0;
  int result = wget_wch(stdscr, &next);
  if (result == ERR) {  // ESC on its own
    machine.PushKey(27);
    return true;
  }
  if (result == KEY_CODE_YES) {
    // ESC, then a key curses knew: the ESC stands alone.
    machine.PushKey(27);
    ungetch(static_cast<int>(next));
    return true;
  }
  if (next == 27) {
    machine.PushKey(27);
    unget_wch(27);
    return true;
  }
  if (next == '[' || next == 'O' || next == '_' || next == ']') {
    std::string sequence(1, static_cast<char>(next));
    wtimeout(stdscr, kSequenceByteWaitMs);
    while (!EscapeSequenceComplete(sequence) && sequence.size() < 256) {
      wint_t c = 0;
      if (wget_wch(stdscr, &c) != OK) break;
      sequence += static_cast<char>(c);
    }
    if (next == 'O' && sequence.size() == 1) {  // ALT+O typed
      auto key = TranslateAltCharacter('O');
      machine.PushExtendedKey(key->code, true);
      return true;
    }
    auto key = TranslateEscapeSequence(sequence);
    if (!key) return false;
    if (key->extended) machine.PushExtendedKey(key->code, key->alt);
    else machine.PushKey(key->code, key->alt);
    return true;
  }
  auto key = TranslateAltCharacter(static_cast<char32_t>(next));
  if (!key) return false;
  machine.PushExtendedKey(key->code, true);
  return true;
}

void TerminalPresenter::ReadRawByte(Machine& machine) {
  // Keys wanted before the program took the screen: one byte, unechoed.
  struct termios saved = {};
  bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    struct termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  unsigned char byte = 27;
  if (read(STDIN_FILENO, &byte, 1) != 1) byte = 27;
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  auto key = TranslateCharacter(byte);
  machine.PushKey(key ? key->code : byte);
}

// --- console and shell ---

void TerminalPresenter::ConsoleOutput(std::string_view cp437) {
  // While curses has the screen the text is in text memory, shown from there.
  if (active_) return;
  WriteRaw(STDOUT_FILENO, Cp437ToUtf8(cp437, false));
}

bool TerminalPresenter::ConsoleIsTerminal() const { return isatty(STDOUT_FILENO) != 0; }

void TerminalPresenter::Shutdown(Machine& machine) {
  if (!active_) return;
  bool alternateScreen = !TerminfoString("smcup").empty();
  std::string clear = TerminfoString("clear");
  End();
  // Without an alternate screen the program's screen would stay behind:
  // show the text screen as the program left it instead (the saved console).
  if (!alternateScreen) WriteRaw(screenFd_, clear + TextScreenLines(machine.textMemory, machine.cursorRow));
}

int TerminalPresenter::RunCommand(Machine& machine, const std::string& program) {
  if (!active_) return std::system(program.c_str());
  LeavePicture();
  def_prog_mode();
  endwin();
  stderrCapture_.End();  // the shell prompts on stderr
  // The shell gets an alternate screen of its own, starting with what the
  // program wrote for it, so that the screen we came from stays untouched.
  // The lines keep their colours (the header is white on black).
  std::string enter = TerminfoString("smcup") + TerminfoString("clear") +
                      ColouredTextScreenLines(machine.textMemory, machine.dac, machine.cursorRow);
  WriteRaw(screenFd_, enter);
  int status = std::system(program.c_str());
  WriteRaw(screenFd_, TerminfoString("rmcup"));
  stderrCapture_.Begin();
  reset_prog_mode();
  clearok(curscr, TRUE);
  textView_->Invalidate();
  pictureValid_ = false;
  Show(machine);
  return status;
}

}  // namespace zeb::platform
