// Keys from a pipe while a sound or a piece of music plays in the
// foreground: a byte that arrives meanwhile acts as the same key typed on a
// terminal, and the end of the input as ESC, whatever drives the clock.
// The real program with a pipe it reads its keys from, and the presenter on
// its own.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/audio_support.h"
#include "tests/music_support.h"
#include "tests/playback_process_support.h"
#include "tests/process_support.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/stream_presenter.h"

namespace zeb::testing {
namespace {

// What moves emulated time in a run of the program.
struct Clock {
  const char* name;
  Environment environment;
};

const Clock kClocks[] = {
    {"virtual", {{"ZEB_CLOCK", "virtual"}}},
    // A device that takes the sound at the pace of the wall clock, silently.
    {"device", {{"ZEB_CLOCK", std::nullopt}, {"SDL_AUDIODRIVER", "dummy"}}},
    // No device at all: the pacer.
    {"pacer", {{"ZEB_CLOCK", std::nullopt}, {"SDL_AUDIODRIVER", "no-such-driver"}}},
};

// A moment inside the player before the next key arrives.
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

bool EndedNormally(const ZebProcess& zeb) { return WIFEXITED(zeb.status()) && WEXITSTATUS(zeb.status()) == 0; }

TEST(PipedKeysDuringPlayback, KeysAndTheEndOfTheInputReachAPieceThatNeverEnds) {
  for (const Clock& clock : kClocks) {
    SCOPED_TRACE(clock.name);
    ScratchDir dir;
    WritePlaybackFolder(dir);
    {
      ZebProcess zeb(dir, ZebProcess::Input::kPipe, clock.environment);
      ASSERT_TRUE(ZebProcess::WaitFor([&] { return zeb.ReadingKeys(); }));
      // SPACE sends the piece to the background: the browser reads keys again.
      zeb.Type("\r");
      ASSERT_TRUE(ZebProcess::WaitFor([&] { return !zeb.ReadingKeys(); })) << "the piece plays in the foreground";
      Pause();
      zeb.Type(" ");
      ASSERT_TRUE(ZebProcess::WaitFor([&] { return zeb.ReadingKeys(); })) << "SPACE was not read";
      // RET plays it again in the foreground; ESC stops it.
      zeb.Type("\r");
      ASSERT_TRUE(ZebProcess::WaitFor([&] { return !zeb.ReadingKeys(); }));
      Pause();
      zeb.Type(kEscapeKey);
      ASSERT_TRUE(ZebProcess::WaitFor([&] { return zeb.ReadingKeys(); })) << "ESC was not read";
      zeb.CloseInput();
      ASSERT_TRUE(zeb.WaitForEnd());
      EXPECT_TRUE(EndedNormally(zeb)) << zeb.status();
    }
    {
      // The input ends while the piece plays: as ESC, which stops it, and
      // ESC again in the browser, which leaves.
      ZebProcess zeb(dir, ZebProcess::Input::kPipe, clock.environment);
      ASSERT_TRUE(ZebProcess::WaitFor([&] { return zeb.ReadingKeys(); }));
      zeb.Type("\r");
      ASSERT_TRUE(ZebProcess::WaitFor([&] { return !zeb.ReadingKeys(); }));
      Pause();
      zeb.CloseInput();
      ASSERT_TRUE(zeb.WaitForEnd()) << "the end of the input was not read";
      EXPECT_TRUE(EndedNormally(zeb)) << zeb.status();
    }
  }
}

TEST(PipedKeysDuringPlayback, AKeyBehindRetCutsTheSoundShort) {
  // printf '\0P\r\0P' | zeb: Freedoom's 6.5 s DSBOSSIT stops at the first
  // byte behind RET; the rest of the extended key moves in the browser, and
  // the end of the input leaves. The same for a speaker sound as long.
  struct Sound {
    const char* name;
    std::string downs;
  };
  for (const Sound& sound : {Sound{"digitised", kDownKey}, Sound{"speaker", kDownKey + kDownKey}}) {
    for (const Clock& clock : {kClocks[0], kClocks[1]}) {
      SCOPED_TRACE(std::string(sound.name) + " " + clock.name);
      ScratchDir dir;
      WritePlaybackFolder(dir);
      Environment environment = clock.environment;
      const std::string wav = (dir / "out.wav").string();
      environment.push_back({"ZEB_AUDIO_FILE", wav});
      ZebProcess zeb(dir, ZebProcess::Input::kPipe, environment);
      zeb.Type(sound.downs + "\r" + kDownKey);
      zeb.CloseInput();
      ASSERT_TRUE(zeb.WaitForEnd());
      EXPECT_TRUE(EndedNormally(zeb)) << zeb.status();
      const Recording recording = ReadRecording(wav);
      ASSERT_GT(recording.rate, 0);
      // Everything recorded from the start to the end of the run; the sound
      // alone would fill 6.5 s.
      EXPECT_LT(static_cast<double>(recording.frames()) / recording.rate, 3.0);
    }
  }
}

TEST(PipedKeysDuringPlayback, ASpeakerSoundPlaysUntilAKeyArrives) {
  // With the clock at the pace of the wall: the sound plays (the program
  // polls instead of waiting in a read, as a message box would) until the
  // key comes through the pipe.
  ScratchDir dir;
  WritePlaybackFolder(dir);
  Environment environment = kClocks[1].environment;
  const std::string wav = (dir / "out.wav").string();
  environment.push_back({"ZEB_AUDIO_FILE", wav});
  {
    ZebProcess zeb(dir, ZebProcess::Input::kPipe, environment);
    ASSERT_TRUE(ZebProcess::WaitFor([&] { return zeb.ReadingKeys(); }));
    zeb.Type(kDownKey + kDownKey + "\r");
    ASSERT_TRUE(ZebProcess::WaitFor([&] { return !zeb.ReadingKeys(); })) << "the sound plays";
    Pause();
    zeb.Type(" ");
    ASSERT_TRUE(ZebProcess::WaitFor([&] { return zeb.ReadingKeys(); })) << "the key was not read";
    zeb.CloseInput();
    ASSERT_TRUE(zeb.WaitForEnd());
    EXPECT_TRUE(EndedNormally(zeb)) << zeb.status();
  }
  const Recording recording = ReadRecording(wav);
  ASSERT_GT(recording.rate, 0);
  EXPECT_GT(Peak(recording.Channel(0)), 1000);
  EXPECT_LT(static_cast<double>(recording.frames()) / recording.rate, 3.0);
}

// Standard input on a pipe for the life of the object.
class PipeOnStandardInput {
 public:
  PipeOnStandardInput() {
    if (pipe(fds_) != 0) throw std::runtime_error("pipe");
    saved_ = dup(STDIN_FILENO);
    dup2(fds_[0], STDIN_FILENO);
  }
  ~PipeOnStandardInput() {
    CloseWriter();
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    close(fds_[0]);
  }
  void Write(const std::string& bytes) { ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void CloseWriter() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

TEST(StreamPresenterPolling, TakesOneWaitingByteAsAKeyAndTheEndAsEscape) {
  PipeOnStandardInput input;
  platform::Machine machine;
  platform::StreamPresenter presenter;
  presenter.PollInput(machine);
  EXPECT_TRUE(machine.KeyBufferEmpty()) << "nothing has arrived: no key, and no wait";

  // ALT+S as a pipe sends it, then a plain "s": one byte per poll, so that a
  // shell started later reads what follows.
  input.Write(std::string("\0\x1fs", 3));
  std::vector<platform::KeyEvent> keys;
  for (int i = 0; i < 3; ++i) {
    presenter.PollInput(machine);
    ASSERT_FALSE(machine.KeyBufferEmpty()) << i;
    const uint8_t code = machine.ReadKey();
    keys.push_back({code, machine.shiftState == platform::kShiftAlt});
    EXPECT_TRUE(machine.KeyBufferEmpty()) << i;
  }
  EXPECT_EQ(keys[0].code, 0);
  EXPECT_EQ(keys[1].code, 0x1F);
  EXPECT_TRUE(keys[1].alt);
  EXPECT_EQ(keys[2].code, 's');
  EXPECT_FALSE(keys[2].alt);
  presenter.PollInput(machine);
  EXPECT_TRUE(machine.KeyBufferEmpty());

  input.CloseWriter();
  for (int i = 0; i < 3; ++i) {
    presenter.PollInput(machine);
    ASSERT_FALSE(machine.KeyBufferEmpty()) << i;
    EXPECT_EQ(machine.ReadKey(), 27) << i;
  }
}

}  // namespace
}  // namespace zeb::testing
