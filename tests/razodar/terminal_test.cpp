// razodar on a real terminal: a tmux pane of 80 x 30. Each step waits for
// what it expects (up to a generous limit), so the test does not depend on
// the machine's speed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "tests/razodar/pcx_fixture.h"

namespace razodar::testing {
namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

int CountPngs(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().extension() == ".png";
  return count;
}

TEST(RazodarTerminalTest, ShowsEachPictureUntilAKeyThenGivesTheTerminalBack) {
  if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  ScratchFolder folder;
  fs::create_directory(folder / "shots");
  // Two pictures of 320 x 200: the upper half one colour, the lower half black.
  for (const char* name : {"a.pcx", "b.pcx"}) {
    PcxBytes pcx = PcxBytes::Header(320, 200);
    for (int y = 0; y < 200; ++y) {
      const uint8_t colour = y < 100 ? 200 : 0;
      for (int run = 0; run < 5; ++run) pcx.Data({0xFF, colour});
      pcx.Data({0xC5, colour});
    }
    pcx.Palette().WriteTo(folder / name);
  }
  const std::string socket = "razodar-test-" + std::to_string(getpid());
  const std::string tmux = "tmux -L " + socket + " ";
  const std::string command = "cd '" + folder.path().string() +
                              "' && RAZODAR_SCREENSHOT=shots RAZODAR_GRAPHICS=symbols " RAZODAR_BINARY
                              " '*.pcx'; echo STATUS $?; sleep 60";
  Shell(tmux + "new-session -d -x 80 -y 30 \"" + command + "\" 2>&1");
  auto screen = [&] { return Shell(tmux + "capture-pane -p -t 0 2>/dev/null"); };

  // The picture is drawn in symbols across the pane.
  EXPECT_TRUE(WaitFor([&] { return CountPngs(folder / "shots") == 1 && screen().find("\xe2\x96") != std::string::npos; }))
      << screen();
  // A function key (an escape sequence) is one key: the second picture, not the end.
  Shell(tmux + "send-keys -t 0 Right");
  EXPECT_TRUE(WaitFor([&] { return CountPngs(folder / "shots") == 2; }));
  EXPECT_EQ(screen().find("STATUS"), std::string::npos);
  Shell(tmux + "send-keys -t 0 Space");
  EXPECT_TRUE(WaitFor([&] { return screen().find("STATUS 0") != std::string::npos; })) << screen();
  // Text mode again: the pane holds only the shell's line.
  std::string text = screen();
  EXPECT_EQ(text.find("\xe2\x96"), std::string::npos) << text;
  EXPECT_EQ(CountPngs(folder / "shots"), 2);
  Shell(tmux + "kill-server 2>/dev/null");
}

}  // namespace
}  // namespace razodar::testing
