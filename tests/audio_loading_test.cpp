// The audio libraries cost every start that loads them: the program names
// none of them, and a run opens SDL only when it first plays something.
#include <gtest/gtest.h>

#include "tests/playback_process_support.h"
#include "tests/process_support.h"

namespace zeb::testing {
namespace {

bool MapsSdl(const ZebProcess& zeb) { return zeb.Maps().find("libSDL2") != std::string::npos; }

TEST(AudioLoading, TheProgramNeedsNoAudioLibrary) {
  for (const std::string& library : NeededLibraries(ZEB_BINARY)) {
    EXPECT_EQ(library.find("SDL"), std::string::npos) << library;
    EXPECT_EQ(library.find("asound"), std::string::npos) << library;
    EXPECT_EQ(library.find("pulse"), std::string::npos) << library;
  }
}

TEST(AudioLoading, SdlComesWithTheFirstPiecePlayed) {
  struct Case {
    const char* clock;
    Environment environment;
    bool loadsSdl;
  };
  const Case cases[] = {
      {"device", {{"ZEB_CLOCK", std::nullopt}, {"SDL_AUDIODRIVER", "dummy"}}, true},
      // No device: SDL is loaded to look for one, and the pacer runs.
      {"pacer", {{"ZEB_CLOCK", std::nullopt}, {"SDL_AUDIODRIVER", "no-such-driver"}}, true},
      {"virtual", {{"ZEB_CLOCK", "virtual"}}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.clock);
    ScratchDir dir;
    WritePlaybackFolder(dir);
    ZebProcess zeb(dir, ZebProcess::Input::kPipe, test.environment);
    // The browser waits for a key, idle: blocked in its read, with nothing
    // of SDL and no audio thread.
    ASSERT_TRUE(ZebProcess::WaitFor([&] { return zeb.ReadingKeys(); }));
    EXPECT_FALSE(MapsSdl(zeb));
    const int idleThreads = zeb.ThreadCount();
    // The endless piece, until ESC.
    zeb.Type("\r");
    ASSERT_TRUE(ZebProcess::WaitFor([&] { return !zeb.ReadingKeys(); }));
    zeb.Type(kEscapeKey);
    ASSERT_TRUE(ZebProcess::WaitFor([&] { return zeb.ReadingKeys(); }));
    EXPECT_EQ(MapsSdl(zeb), test.loadsSdl);
    // The device's thread stays for music in the background; the virtual
    // clock has none.
    EXPECT_EQ(zeb.ThreadCount() > idleThreads, test.loadsSdl);
    zeb.CloseInput();
    EXPECT_TRUE(zeb.WaitForEnd());
  }
}

}  // namespace
}  // namespace zeb::testing
