/*
 * Makes the user's terminal the machine's screen. Entering mode 13h saves the terminal settings,
 * turns off line input and echo, installs the signal handlers and switches to the alternate
 * screen. Leaving 13h, destruction or a terminating signal runs Restore, which undoes those steps
 * once. Show keeps the screen and draws it into the current window size. WaitKey redraws after a
 * resize and swallows one key with its trailing bytes. The signal handlers reach the presenter
 * only through g_active.
 */
#include "razodar/terminal_presenter.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string_view>

namespace razodar {

namespace {

// Set only while the picture screen is up, so the handler restores the right presenter.
TerminalPresenter* g_active = nullptr;
// Set by the SIGWINCH handler, cleared by WaitKey when it redraws.
volatile sig_atomic_t g_resized = 0;
constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The rest of a key's escape sequence arrives well within this.
constexpr int kSequenceWaitMs = 30;

// Stops at an error or a zero write; the rest is dropped.
void WriteAll(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// Restores first, then re-raises with the default action, so the process ends with the signal's
// usual status.
void OnTerminatingSignal(int signal) {
  if (g_active != nullptr) g_active->Restore();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void OnResize(int) { g_resized = 1; }

// COLORTERM wins. If terminfo cannot be set up, 16 colours are assumed. An absent "colors" entry
// reads as negative and gives 8.
ColourDepth TerminalColourDepth() {
  const char* colorterm = std::getenv("COLORTERM");
  std::string_view c = colorterm != nullptr ? colorterm : "";
  if (c == "truecolor" || c == "24bit") return ColourDepth::kTrueColour;
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return ColourDepth::k16;
  const int colours = tigetnum(const_cast<char*>("colors"));
  if (colours >= 256) return ColourDepth::k256;
  if (colours >= 16) return ColourDepth::k16;
  return ColourDepth::k8;
}

// The defaults stay when the ioctl fails or reports zero cells.
void TerminalSize(int& termColumns, int& termRows, int& cellWidth, int& cellHeight) {
  termColumns = 80;
  termRows = 24;
  // A usual 1 : 2 cell when the terminal does not tell its pixels.
  cellWidth = 10;
  cellHeight = 20;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return;
  termColumns = size.ws_col;
  termRows = size.ws_row;
  if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
    // An 800-pixel window of 80 columns gives 10-pixel cells.
    cellWidth = size.ws_xpixel / size.ws_col;
    cellHeight = size.ws_ypixel / size.ws_row;
  }
}

}  // namespace

TerminalPresenter::TerminalPresenter() {
  const char* forced = std::getenv("RAZODAR_GRAPHICS");
  const std::optional<GraphicsMode> forcedMode = forced != nullptr ? ParseGraphicsMode(forced) : std::nullopt;
  const bool multiplexer = InsideMultiplexer(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY"));
  // Probing the terminal happens only when no valid mode is forced, since just one branch runs.
  const GraphicsMode mode =
      forcedMode ? *forcedMode
                 : ChooseGraphicsMode(std::nullopt, multiplexer, PictureRenderer::TerminalHasKitty(),
                                      PictureRenderer::TerminalHasSixel());
  renderer_ = std::make_unique<PictureRenderer>(mode, TerminalColourDepth());
}

TerminalPresenter::~TerminalPresenter() { Restore(); }

void TerminalPresenter::ModeChanged(const Vga& vga) {
  // Any mode other than 13h goes back to the ordinary screen.
  if (vga.mode() != 0x13) {
    Restore();
    return;
  }
  // A second switch to 13h must not save again, or the raw settings would become the ones to
  // restore.
  if (inGraphics_) return;
  tcgetattr(STDIN_FILENO, &savedModes_);
  termios raw = savedModes_;
  // Keys one at a time and unseen; Ctrl+C still interrupts.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  // A read waits for one byte, with no timeout.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  // Set before the handlers exist, so a signal always finds the presenter.
  g_active = this;
  struct sigaction action {};
  action.sa_handler = OnTerminatingSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : kTerminatingSignals) sigaction(signal, &action, nullptr);
  action.sa_handler = OnResize;
  sigaction(SIGWINCH, &action, nullptr);
  inGraphics_ = true;
  // The alternate screen keeps the user's text; no cursor over the picture.
  WriteAll("\033[?1049h\033[?25l\033[2J");
}

void TerminalPresenter::Restore() {
  if (!inGraphics_) return;
  // Cleared first, so a signal during Restore or the later destructor does nothing twice.
  inGraphics_ = false;
  WriteAll(renderer_->Erase() + "\033[0m\033[2J\033[?25h\033[?1049l");
  tcsetattr(STDIN_FILENO, TCSANOW, &savedModes_);
  for (int signal : kTerminatingSignals) std::signal(signal, SIG_DFL);
  std::signal(SIGWINCH, SIG_DFL);
  g_active = nullptr;
}

void TerminalPresenter::Show(const VisibleScreen& screen) {
  // Kept so a resize can redraw it.
  shown_ = screen;
  Draw();
}

void TerminalPresenter::Draw() {
  // Nothing is drawn while in text mode.
  if (!inGraphics_) return;
  int termColumns, termRows, cellWidth, cellHeight;
  TerminalSize(termColumns, termRows, cellWidth, cellHeight);
  WriteAll(renderer_->Render(shown_, FitPicture(termColumns, termRows, cellWidth, cellHeight), cellWidth, cellHeight));
}

void TerminalPresenter::WaitKey() {
  // After end of input, every later wait returns at once.
  if (ended_) return;
  for (;;) {
    if (g_resized) {
      g_resized = 0;
      Draw();
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // The 200 ms timeout, or a poll cut short by SIGWINCH, goes back round to check for a resize.
    if (poll(&input, 1, 200) <= 0) continue;
    uint8_t byte;
    // End of input or a read error marks input ended.
    if (read(STDIN_FILENO, &byte, 1) != 1) {
      ended_ = true;
      return;
    }
    // The rest of a function key's sequence belongs to the same key.
    while (poll(&input, 1, kSequenceWaitMs) > 0 && read(STDIN_FILENO, &byte, 1) == 1) {
    }
    return;
  }
}

}  // namespace razodar

namespace razodar {

std::unique_ptr<Presenter> MakePresenter() {
  // Pictures need both a terminal to read keys from and one to draw on; anything else gets the
  // stream presenter.
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return std::make_unique<TerminalPresenter>();
  return std::make_unique<StreamPresenter>();
}

}  // namespace razodar
