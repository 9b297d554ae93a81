// The program told to end (SIGHUP when its terminal closes, SIGTERM, SIGINT)
// while it plays or opens the audio device: it ends by that signal, leaves
// no holding file of stderr in $TMPDIR, and the terminal is back in its
// ordinary mode. The real program on a pseudo-terminal or a pipe.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "tests/playback_process_support.h"
#include "tests/process_support.h"

namespace zeb::testing {
namespace {

const Environment kSilentDevice = {{"ZEB_CLOCK", std::nullopt}, {"SDL_AUDIODRIVER", "dummy"}};
// A terminal that answers no queries: no probing for picture protocols.
const Environment kPlainTerminal = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"ZEB_GRAPHICS", "symbols"}};

bool EndedBy(const ZebProcess& zeb, int signal) {
  return WIFSIGNALED(zeb.status()) && WTERMSIG(zeb.status()) == signal;
}

void ExpectOrdinaryTerminal(const ZebProcess& zeb) {
  const termios modes = zeb.TerminalModes();
  EXPECT_NE(modes.c_lflag & ECHO, 0u);
  EXPECT_NE(modes.c_lflag & ICANON, 0u);
  // The alternate screen was left after the program had drawn on it. The
  // output is read by a thread of its own, which may still be behind the
  // end of the process.
  ZebProcess::WaitFor([&] { return zeb.output().rfind("\x1b[?1049l") != std::string::npos; });
  const std::string output = zeb.output();
  EXPECT_NE(output.rfind("\x1b[?1049l"), std::string::npos);
  EXPECT_GT(output.rfind("\x1b[?1049l"), output.find("\x1b[?1049h"));
}

TEST(TerminationSignals, WhileMusicPlaysInTheBackground) {
  struct Case {
    ZebProcess::Input input;
    int signal;  // 0: the terminal goes away
  };
  const Case cases[] = {
      {ZebProcess::Input::kTerminal, SIGHUP}, {ZebProcess::Input::kTerminal, SIGTERM},
      {ZebProcess::Input::kTerminal, SIGINT}, {ZebProcess::Input::kTerminal, 0},
      {ZebProcess::Input::kPipe, SIGTERM},    {ZebProcess::Input::kPipe, SIGINT},
  };
  for (const Case& test : cases) {
    const bool terminal = test.input == ZebProcess::Input::kTerminal;
    SCOPED_TRACE(std::string(terminal ? "terminal " : "pipe ") + std::to_string(test.signal));
    ScratchDir dir;
    WritePlaybackFolder(dir);
    Environment environment = kSilentDevice;
    environment.insert(environment.end(), kPlainTerminal.begin(), kPlainTerminal.end());
    ZebProcess zeb(dir, test.input, environment);
    ASSERT_TRUE(ZebProcess::WaitFor([&] { return zeb.ReadingKeys(); }));
    zeb.Type("\r");
    ASSERT_TRUE(ZebProcess::WaitFor([&] { return !zeb.ReadingKeys(); }));
    zeb.Type(" ");
    ASSERT_TRUE(ZebProcess::WaitFor([&] { return zeb.ReadingKeys(); }));
    if (terminal) {
      EXPECT_EQ(zeb.HeldStderrFiles().size(), 1u);
    }
    if (test.signal != 0) {
      ASSERT_EQ(kill(zeb.pid(), test.signal), 0);
    } else {
      zeb.CloseInput();
    }
    ASSERT_TRUE(zeb.WaitForEnd());
    EXPECT_TRUE(EndedBy(zeb, test.signal != 0 ? test.signal : SIGHUP)) << zeb.status();
    EXPECT_TRUE(zeb.HeldStderrFiles().empty());
    if (terminal && test.signal != 0) ExpectOrdinaryTerminal(zeb);
  }
}

TEST(TerminationSignals, WhileTheAudioDeviceOpens) {
  // SDL's disk driver writes to a named pipe that nobody reads: opening the
  // device waits, with the libraries' stderr held in a file of its own.
  for (ZebProcess::Input input : {ZebProcess::Input::kTerminal, ZebProcess::Input::kPipe}) {
    const bool terminal = input == ZebProcess::Input::kTerminal;
    for (int signal : {SIGHUP, SIGTERM}) {
      SCOPED_TRACE(std::string(terminal ? "terminal " : "pipe ") + std::to_string(signal));
      ScratchDir dir;
      WritePlaybackFolder(dir);
      const std::string fifo = (dir / "device").string();
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      Environment environment = {{"ZEB_CLOCK", std::nullopt}, {"SDL_AUDIODRIVER", "disk"},
                                 {"SDL_DISKAUDIOFILE", fifo}};
      environment.insert(environment.end(), kPlainTerminal.begin(), kPlainTerminal.end());
      ZebProcess zeb(dir, input, environment);
      // Waiting in the open of the pipe, not in any other open on the way
      // there (the music's ZEB.TMP, the libraries, the holding file itself):
      // only then is the device's holding file sure to be made.
      auto opening = [&] { return zeb.MainThreadOpening() == fifo; };
      // The device opens when the piece starts (on a terminal, after the
      // browser has taken it, as a key typed earlier would be a line feed).
      ASSERT_TRUE(ZebProcess::WaitFor([&] { return opening() || zeb.ReadingKeys(); }));
      if (!opening()) zeb.Type("\r");
      ASSERT_TRUE(ZebProcess::WaitFor(opening));
      // The terminal's and the device's; through a pipe only the device's.
      EXPECT_EQ(zeb.HeldStderrFiles().size(), terminal ? 2u : 1u);
      ASSERT_EQ(kill(zeb.pid(), signal), 0);
      ASSERT_TRUE(zeb.WaitForEnd());
      EXPECT_TRUE(EndedBy(zeb, signal)) << zeb.status();
      EXPECT_TRUE(zeb.HeldStderrFiles().empty());
      if (terminal) ExpectOrdinaryTerminal(zeb);
    }
  }
}

}  // namespace
}  // namespace zeb::testing
