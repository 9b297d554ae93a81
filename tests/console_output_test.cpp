// What the real program prints when its console is a plain stream (a pipe):
// only what it wrote, with no line feeds of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tests/batch_support.h"
#include "zeb/core/exit_status.h"

namespace zeb::testing {
namespace {

const std::string kUtf8Banner = "\xE2\x89\xA1 ZEB v1.2 \xE2\x89\xA1 Zebrafolio for Doom, Doom II & Heretic \xE2\x89\xA1\n";

TEST(ConsoleOutputTest, MissingIwadFollowsTheBannerWithoutABlankLine) {
  ScratchDir dir;
  dir.Write("ZEB.CFG", {1, 2, 1, 0, 0, 1, 2, 1, 1, 0, 0});
  ChildRun run = RunZebProcess(dir, {}, "", ChildLimits{});
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), kExitNoWad);
  EXPECT_EQ(run.output, kUtf8Banner + "\xE2\x89\xA1 Abnormal termination. Error #2!\n" +
                            "\xE2\x89\xA1 Looked for DOOM2.WAD, DOOM.WAD and HERETIC.WAD in " + dir.path().string() +
                            ".\n");
}

}  // namespace
}  // namespace zeb::testing
