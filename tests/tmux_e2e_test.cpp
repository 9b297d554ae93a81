// The real program on a real terminal: zeb runs in a tmux pane of 80 x 25,
// keys go in with send-keys and the screen is read back with capture-pane.
// Each step waits until the expected text shows (up to a generous limit), so
// the test does not depend on how fast the machine is.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/driver.h"

namespace zeb::testing {
namespace {

constexpr auto kPatience = std::chrono::seconds(20);

// Runs a program with arguments (no shell in between); the exit status.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr) {
  int pipeFds[2] = {-1, -1};
  if (output != nullptr && pipe(pipeFds) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (output != nullptr) {
      dup2(pipeFds[1], STDOUT_FILENO);
      close(pipeFds[0]);
      close(pipeFds[1]);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  if (output != nullptr) {
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t n;
    output->clear();
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) output->append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool TmuxAvailable() {
  std::string version;
  return RunProgram({"tmux", "-V"}, &version) == 0;
}

// While the browser is still the placeholder that returns at once there is
// no screen to test.
bool BrowserIsPlaceholder() {
  std::ifstream stub(std::string(ZEB_SOURCE_DIR) + "/zeb/browser/browser_stub.cpp");
  std::stringstream text;
  text << stub.rdbuf();
  return text.str().find("void RunBrowser() {}") != std::string::npos;
}

#define SKIP_WITHOUT_TMUX_OR_BROWSER()                                            \
  do {                                                                            \
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";                \
    if (BrowserIsPlaceholder()) GTEST_SKIP() << "the browser is a placeholder"; \
  } while (false)

// One tmux server of our own (its own socket), with one 80 x 25 pane.
class TmuxPane {
 public:
  TmuxPane(const ScratchDir& dir, const std::string& command) {
    static int counter = 0;
    socket_ = "zeb-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    // The terminal type tests rely on: tmux's own with 256 colours (plain
    // "screen" has only 8). No escape delay in tmux itself.
    std::string config = (dir.path() / "tmux.conf").string();
    std::ofstream(config) << "set -g default-terminal tmux-256color\n"
                             "set -s escape-time 0\n"
                             "set -g status off\n";
    started_ = Tmux({"-f", config, "new-session", "-d", "-s", "zeb", "-x", "80", "-y", "25", "-c", dir.path().string(),
                     "-e", "TERM=tmux-256color", "-e", "LANG=C.UTF-8", "-e", "COLORTERM=", "-e", "SHELL=/bin/sh",
                     "-e", "COMSPEC=/bin/sh", command}) == 0;
  }
  ~TmuxPane() { Tmux({"kill-server"}); }

  bool started() const { return started_; }

  int Tmux(std::vector<std::string> arguments, std::string* output = nullptr) const {
    arguments.insert(arguments.begin(), {"tmux", "-L", socket_});
    return RunProgram(arguments, output);
  }
  void Send(const std::vector<std::string>& keys) const {
    std::vector<std::string> arguments = {"send-keys", "-t", "zeb"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    Tmux(arguments);
  }
  // The pane's text, or with escapes for colours and attributes.
  std::vector<std::string> Capture(bool escapes = false) const {
    std::string text;
    std::vector<std::string> arguments = {"capture-pane", "-p", "-t", "zeb"};
    if (escapes) arguments.push_back("-e");
    Tmux(arguments, &text);
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    rows.resize(25);
    return rows;
  }
  std::string Screen() const {
    std::string all;
    for (const auto& row : Capture()) all += row + "\n";
    return all;
  }
  // Waits until the pane satisfies `ready`; false after the time limit.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& ready) const {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (ready(Capture())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool WaitForText(const std::string& text) const {
    return WaitFor([&](const std::vector<std::string>& rows) {
      for (const auto& row : rows)
        if (row.find(text) != std::string::npos) return true;
      return false;
    });
  }
  bool WaitForRow(int row, const std::string& text) const {
    return WaitFor([&](const std::vector<std::string>& rows) { return rows[row].find(text) != std::string::npos; });
  }
  bool WaitUntilGone(const std::string& text) const {
    return WaitFor([&](const std::vector<std::string>& rows) {
      for (const auto& row : rows)
        if (row.find(text) != std::string::npos) return false;
      return true;
    });
  }

 private:
  std::string socket_;
  bool started_ = false;
};

// ZEB.CFG with the built-in values, so that a run starts in the browser.
void WriteZebConfig(const ScratchDir& dir) { dir.Write("ZEB.CFG", {1, 2, 1, 0, 0, 1, 2, 1, 1, 0, 0}); }

constexpr const char* kTitle = "ZEB - Zebrafolio for Doom, Doom 2 & Heretic";
constexpr const char* kEndMarker = "zeb-has-ended";

TEST(TmuxEndToEndTest, BrowseSearchSetupShellAndLeaveWithTheBannerKept) {
  SKIP_WITHOUT_TMUX_OR_BROWSER();
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  // The pane keeps showing what zeb left once it has ended, with a marker
  // printed where the cursor stood.
  TmuxPane pane(dir, std::string("'") + ZEB_BINARY + "'; echo " + kEndMarker + "; exec sleep 600");
  ASSERT_TRUE(pane.started());

  // Without ZEB.CFG the setup screen opens first; ESC keeps the defaults.
  ASSERT_TRUE(pane.WaitForRow(8, "Program Setup")) << pane.Screen();
  EXPECT_TRUE(pane.WaitForRow(21, "ESC-Ok")) << pane.Screen();
  pane.Send({"Escape"});
  ASSERT_TRUE(pane.WaitUntilGone("Program Setup")) << pane.Screen();

  // The directory screen: title and the first entries of Freedoom's IWAD.
  ASSERT_TRUE(pane.WaitForRow(2, kTitle)) << pane.Screen();
  ASSERT_TRUE(pane.WaitForRow(2, "1    MAP01")) << pane.Screen();
  EXPECT_TRUE(pane.WaitForRow(3, "2    THINGS")) << pane.Screen();
  EXPECT_TRUE(pane.WaitForRow(2, "\u2261 " + std::string(kTitle) + " \u2261")) << pane.Screen();

  // Down moves the highlight: rows 2 and 3 keep their text but change their
  // colours.
  std::vector<std::string> before = pane.Capture(true);
  pane.Send({"Down"});
  ASSERT_TRUE(pane.WaitFor([&](const std::vector<std::string>&) {
    std::vector<std::string> now = pane.Capture(true);
    return now[2] != before[2] && now[3] != before[3];
  })) << pane.Screen();
  EXPECT_NE(pane.Capture()[2].find("1    MAP01"), std::string::npos);
  EXPECT_NE(pane.Capture()[3].find("2    THINGS"), std::string::npos);

  // Further down the list scrolls: 21 steps reach the last row, 4 more move
  // the list by 4 entries.
  std::vector<std::string> downs(24, "Down");
  pane.Send(downs);
  ASSERT_TRUE(pane.WaitForRow(2, "5    VERTEXES")) << pane.Screen();
  EXPECT_TRUE(pane.WaitForRow(23, "26   SIDEDEFS")) << pane.Screen();

  // The incremental search jumps to the first name beginning with DSP.
  pane.Send({"d", "s", "p"});
  ASSERT_TRUE(pane.WaitForText("367  DSPISTOL")) << pane.Screen();
  EXPECT_TRUE(pane.WaitForRow(22, "dsp")) << pane.Screen();

  // ALT+S opens the setup screen, ESC closes it again.
  pane.Send({"M-s"});
  ASSERT_TRUE(pane.WaitForRow(8, "Program Setup")) << pane.Screen();
  pane.Send({"Escape"});
  ASSERT_TRUE(pane.WaitUntilGone("Program Setup")) << pane.Screen();
  ASSERT_TRUE(pane.WaitForRow(2, kTitle)) << pane.Screen();

  // ALT+C hands the terminal to a shell and takes it back after EXIT.
  pane.Send({"M-c"});
  ASSERT_TRUE(pane.WaitForRow(0, "\u2261 ZEB v1.2 DOS Shell, type EXIT to return...")) << pane.Screen();
  pane.Send({"echo shell-$((6*7))", "Enter"});
  ASSERT_TRUE(pane.WaitForText("shell-42")) << pane.Screen();
  pane.Send({"exit", "Enter"});
  ASSERT_TRUE(pane.WaitForRow(2, kTitle)) << pane.Screen();
  EXPECT_TRUE(pane.WaitForText("DSPISTOL")) << pane.Screen();

  // ESC leaves: the terminal shows what it showed before the browser, the
  // banner and the directory messages, and the cursor stands after them.
  pane.Send({"Escape"});
  ASSERT_TRUE(pane.WaitForText(kEndMarker)) << pane.Screen();
  std::vector<std::string> rows = pane.Capture();
  EXPECT_EQ(rows[0].rfind("\u2261 ZEB v1.2 \u2261 Zebrafolio for Doom, Doom II & Heretic \u2261", 0), 0u)
      << pane.Screen();
  EXPECT_EQ(rows[1], "\u2261 Reading 3649 entries...") << pane.Screen();
  EXPECT_EQ(rows[2], "\u2261 Reading 995 pnames...") << pane.Screen();
  EXPECT_EQ(rows[3], kEndMarker) << pane.Screen();
  for (int row = 4; row < 25; ++row) EXPECT_EQ(rows[row], "") << row << "\n" << pane.Screen();
}

TEST(TmuxEndToEndTest, SmallTerminalGetsANoticeUntilItGrows) {
  SKIP_WITHOUT_TMUX_OR_BROWSER();
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  TmuxPane pane(dir, std::string("'") + ZEB_BINARY + "'; echo " + kEndMarker + "; exec sleep 600");
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitForRow(8, "Program Setup")) << pane.Screen();
  pane.Tmux({"resize-window", "-t", "zeb", "-x", "70", "-y", "20"});
  ASSERT_TRUE(pane.WaitForText("at least 80 x 25")) << pane.Screen();
  EXPECT_TRUE(pane.WaitForText("70 x 20")) << pane.Screen();
  pane.Tmux({"resize-window", "-t", "zeb", "-x", "80", "-y", "25"});
  ASSERT_TRUE(pane.WaitForRow(8, "Program Setup")) << pane.Screen();
  EXPECT_TRUE(pane.WaitUntilGone("at least 80 x 25")) << pane.Screen();
  pane.Send({"Escape"});
  ASSERT_TRUE(pane.WaitForRow(2, kTitle)) << pane.Screen();
  pane.Send({"Escape"});
  ASSERT_TRUE(pane.WaitForText(kEndMarker)) << pane.Screen();
}

// The process id of the program the pane's shell runs.
pid_t ChildOfPane(const TmuxPane& pane) {
  std::string shell;
  pane.Tmux({"display-message", "-p", "-t", "zeb", "#{pane_pid}"}, &shell);
  int shellPid = std::atoi(shell.c_str());
  std::ifstream children("/proc/" + std::to_string(shellPid) + "/task/" + std::to_string(shellPid) + "/children");
  int child = 0;
  children >> child;
  return static_cast<pid_t>(child);
}

TEST(TmuxEndToEndTest, TerminationSignalsGiveTheTerminalBack) {
  SKIP_WITHOUT_TMUX_OR_BROWSER();
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    ScratchDir dir;
    dir.Copy(kFreedoom2, "DOOM2.WAD");
    TmuxPane pane(dir, std::string("'") + ZEB_BINARY + "'; echo " + kEndMarker + "; exec sleep 600");
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(pane.WaitForRow(8, "Program Setup")) << pane.Screen();
    pid_t zeb = ChildOfPane(pane);
    ASSERT_GT(zeb, 0);
    ASSERT_EQ(kill(zeb, signal), 0);
    ASSERT_TRUE(pane.WaitForText(kEndMarker)) << pane.Screen();
    std::vector<std::string> rows = pane.Capture();
    EXPECT_NE(rows[0].find("ZEB v1.2"), std::string::npos) << pane.Screen();
    EXPECT_EQ(rows[1], "\u2261 Reading 3649 entries...") << pane.Screen();
    EXPECT_EQ(pane.Screen().find("Program Setup"), std::string::npos) << pane.Screen();
    // The terminal is back in its ordinary mode: the shell echoes again.
    pane.Send({"-l", "typed-after"});
    EXPECT_TRUE(pane.WaitForText("typed-after")) << pane.Screen();
  }
}

TEST(TmuxEndToEndTest, ShellHeaderIsWhiteOnBlack) {
  SKIP_WITHOUT_TMUX_OR_BROWSER();
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  TmuxPane pane(dir, std::string("'") + ZEB_BINARY + "'; echo " + kEndMarker + "; exec sleep 600");
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitForRow(8, "Program Setup")) << pane.Screen();
  pane.Send({"Escape"});
  ASSERT_TRUE(pane.WaitForRow(2, kTitle)) << pane.Screen();
  pane.Send({"M-c"});
  ASSERT_TRUE(pane.WaitForRow(0, "DOS Shell, type EXIT to return...")) << pane.Screen();
  // Bright white (the text palette's colour 15) on black, not the
  // terminal's own colours.
  const std::string header = pane.Capture(true)[0];
  EXPECT_NE(header.find("\x1b[97m"), std::string::npos) << header;
  EXPECT_NE(header.find("\x1b[40m"), std::string::npos) << header;
  pane.Send({"exit", "Enter"});
  ASSERT_TRUE(pane.WaitForRow(2, kTitle)) << pane.Screen();
  pane.Send({"Escape"});
  ASSERT_TRUE(pane.WaitForText(kEndMarker)) << pane.Screen();
}

// Standard output to a file, keys from the terminal: the screen is drawn on
// the terminal, keys are not echoed, and the console text goes to the file.
TEST(TmuxEndToEndTest, OutputToAFileStillDrawsOnTheTerminal) {
  SKIP_WITHOUT_TMUX_OR_BROWSER();
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteZebConfig(dir);
  TmuxPane pane(dir, std::string("'") + ZEB_BINARY + "' > log.txt; echo " + kEndMarker + "; exec sleep 600");
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitForRow(2, kTitle)) << pane.Screen();
  pane.Send({"d", "s", "p"});
  ASSERT_TRUE(pane.WaitForText("DSPISTOL")) << pane.Screen();
  EXPECT_TRUE(pane.WaitForRow(22, "dsp")) << pane.Screen();
  pane.Send({"Escape"});
  ASSERT_TRUE(pane.WaitForText(kEndMarker)) << pane.Screen();
  std::vector<std::string> rows = pane.Capture();
  EXPECT_EQ(rows[0], kEndMarker) << pane.Screen();
  const std::vector<uint8_t> log = dir.Read("log.txt");
  const std::string text(log.begin(), log.end());
  EXPECT_EQ(text.rfind("\u2261 ZEB v1.2 \u2261 Zebrafolio for Doom, Doom II & Heretic \u2261", 0), 0u) << text;
  EXPECT_NE(text.find("\u2261 Reading 3649 entries..."), std::string::npos) << text;
}

// A resize while the browser is up (80 x 25 to 100 x 30) leaves nothing of
// the browser behind when the program ends.
TEST(TmuxEndToEndTest, LeavingAfterAResizeLeavesTheTerminalClean) {
  SKIP_WITHOUT_TMUX_OR_BROWSER();
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteZebConfig(dir);
  TmuxPane pane(dir, std::string("'") + ZEB_BINARY + "'; echo " + kEndMarker + "; exec sleep 600");
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitForRow(2, kTitle)) << pane.Screen();
  pane.Tmux({"resize-window", "-t", "zeb", "-x", "100", "-y", "30"});
  ASSERT_TRUE(pane.WaitFor([&](const std::vector<std::string>&) {
    std::string size;
    pane.Tmux({"display-message", "-p", "-t", "zeb", "#{pane_width}x#{pane_height}"}, &size);
    return size.rfind("100x30", 0) == 0;
  }));
  ASSERT_TRUE(pane.WaitForRow(2, kTitle)) << pane.Screen();
  pane.Send({"Escape"});
  ASSERT_TRUE(pane.WaitForText(kEndMarker)) << pane.Screen();
  std::vector<std::string> rows = pane.Capture();
  EXPECT_EQ(rows[0].rfind("\u2261 ZEB v1.2 \u2261 Zebrafolio for Doom, Doom II & Heretic \u2261", 0), 0u)
      << pane.Screen();
  EXPECT_EQ(rows[1], "\u2261 Reading 3649 entries...") << pane.Screen();
  EXPECT_EQ(rows[3], kEndMarker) << pane.Screen();
  std::string history;
  pane.Tmux({"display-message", "-p", "-t", "zeb", "#{history_size}"}, &history);
  EXPECT_EQ(std::atoi(history.c_str()), 0) << history;
}

}  // namespace
}  // namespace zeb::testing

namespace zeb::testing {
namespace {

// Background music, sounds and music started and stopped, all from bursts
// of keys typed faster than the program reads them: the audio thread runs
// the machine's interrupts meanwhile. The screen must follow every step,
// ESC must leave, and a sanitizer (ThreadSanitizer in build/tsan) must have
// nothing to say. Once with a device, once with the pacer of a machine
// without one.
TEST(TmuxEndToEndTest, KeyBurstsWhileMusicPlaysInTheBackgroundAndSoundsPlay) {
  SKIP_WITHOUT_TMUX_OR_BROWSER();
  for (const char* driver : {"dummy", "no-such-driver"}) {
    SCOPED_TRACE(driver);
    ScratchDir dir;
    dir.Copy(kFreedoom2, "DOOM2.WAD");
    // "Sound output device" SB.
    dir.Write("ZEB.CFG", {1, 2, 1, 1, 0, 1, 2, 1, 1, 0, 0});
    TmuxPane pane(dir, std::string("SDL_AUDIODRIVER=") + driver + " ZEB_GRAPHICS=symbols '" + ZEB_BINARY +
                           "' 2>stderr.txt; echo " + kEndMarker + " $?; exec sleep 600");
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(pane.WaitForRow(2, kTitle)) << pane.Screen();

    pane.Send({"d", "_", "r", "u", "n", "n", "Enter"});
    // Freedoom's music is standard MIDI.
    ASSERT_TRUE(pane.WaitForText("Now playing MIDI-sound-resource.")) << pane.Screen();
    pane.Send({"Space"});
    ASSERT_TRUE(pane.WaitUntilGone("Now playing")) << pane.Screen();
    ASSERT_TRUE(pane.WaitForRow(1, "\u266A")) << pane.Screen();

    // The search string takes at most eight characters: Backspace empties it.
    auto search = [](const std::string& name) {
      std::vector<std::string> keys(8, "BSpace");
      for (char c : name) keys.push_back(std::string(1, c));
      return keys;
    };
    auto join = [](std::vector<std::string> keys, const std::vector<std::string>& more) {
      keys.insert(keys.end(), more.begin(), more.end());
      return keys;
    };
    for (int burst = 0; burst < 12; ++burst) {
      // Moves, and a sound that the next key stops.
      pane.Send(join({"Down", "Down", "Up", "PageDown", "PageUp", "End", "Home"}, join(search("dspi"), {"Enter", "x"})));
      // Another piece in the foreground, sent to the background at once.
      if (burst % 3 == 0) pane.Send(join(search("d_runn"), {"Enter", "Down", "Space"}));
      // A sound that plays on while the next burst arrives.
      if (burst % 4 == 1) pane.Send(join(search("dsbossi"), {"Enter"}));
    }
    // The last keys have been read and drawn: the search box shows them,
    // under the note of the music in the background.
    pane.Send(join({"x"}, search("dsboss")));
    ASSERT_TRUE(pane.WaitForRow(22, "dsboss ")) << pane.Screen();
    EXPECT_TRUE(pane.WaitForText("DSBOSSIT")) << pane.Screen();
    EXPECT_TRUE(pane.WaitForRow(1, "\u266A")) << pane.Screen();
    EXPECT_EQ(pane.Screen().find("Now playing"), std::string::npos) << pane.Screen();

    pane.Send({"Escape"});
    ASSERT_TRUE(pane.WaitForText(std::string(kEndMarker) + " 0")) << pane.Screen();
    const std::vector<uint8_t> errors = dir.Read("stderr.txt");
    const std::string text(errors.begin(), errors.end());
    EXPECT_EQ(text.find("Sanitizer"), std::string::npos) << text;
    EXPECT_EQ(text.find("runtime error"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace zeb::testing
