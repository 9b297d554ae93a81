// A batch operation that cannot write its result leaves every original file
// as it was. A full disk is stood in for by a file-size limit on a child
// process running the real program (root passes any permission check).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>

#include "tests/batch_support.h"
#include "zeb/core/exit_status.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

const std::string kWriteError = "\360 Error writing output file.\n";

TEST(BatchFailureTest, FullDiskWhileBuildingZebTmpKeepsTheOriginal) {
  struct Case {
    std::vector<std::string> arguments;
    const char* target;  // the file the run would replace
  };
  const Case cases[] = {{{"-c", "DOOM2.WAD"}, "DOOM2.WAD"},
                        {{"-as", "PATCH.WAD"}, "PATCH.WAD"},
                        {{"-af", "PATCH.WAD"}, "PATCH.WAD"}};
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  const Bytes iwad = dir.Read("DOOM2.WAD");
  const Bytes pwad = BuildWad("PWAD", {{"BBRNA0", LumpNamed(iwad, "BBRNB0")}, {"BLOOD1", Filled(4096, 4)}});
  dir.Write("PATCH.WAD", pwad);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    ChildLimits limits;
    limits.fileSize = 512 * 1024;
    const ChildRun run = RunZebProcess(dir, c.arguments, "y", limits);
    const std::string& output = run.output;
    EXPECT_NE(output.find("\xE2\x89\xA1 Error writing output file.\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("Done."), std::string::npos);
    // The process tells the failure too.
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), kExitFailed);
    EXPECT_TRUE(dir.Read("DOOM2.WAD") == iwad);
    EXPECT_TRUE(dir.Read("PATCH.WAD") == pwad);
    EXPECT_FALSE(fs::exists(dir / "ZEB.TMP"));
  }
}

TEST(BatchFailureTest, FullDiskDuringAMergePutsBothWadsBack) {
  struct Case {
    const char* what;
    Bytes pwad;
    int64_t pwadLength;  // grown with a hole when larger than the data
    int64_t limit;
  };
  const Bytes iwad = OneSpriteOneFlatIwad();
  const std::vector<Case> cases = {
      // The IWAD's new directory does not fit: a part of it is written.
      {"IWAD directory", BuildWad("PWAD", {{"TROOA1", Filled(30, 1)}}), 0, static_cast<int64_t>(iwad.size()) + 40},
      // The IWAD's does, the PWAD's (moved behind its data) does not.
      {"PWAD directory",
       BuildWadDirectoryFirst("PWAD", {{"TROOA1", Filled(30, 1)}, {"FLAT1", Filled(4096, 2)}}), 4 << 20, 1 << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("DOOM2.WAD", iwad);
    dir.Write("PATCH.WAD", c.pwad);
    if (c.pwadLength > 0) fs::resize_file(dir / "PATCH.WAD", static_cast<uintmax_t>(c.pwadLength));
    const Bytes pwad = dir.Read("PATCH.WAD");
    ChildLimits limits;
    limits.fileSize = c.limit;
    const ChildRun run = RunZebProcess(dir, {"-merge", "PATCH.WAD"}, "", limits);
    EXPECT_TRUE(
        EndsWith(run.output, "\xE2\x89\xA1 Error writing output file.\n\xE2\x89\xA1 PWad merging failed.\n"))
        << run.output;
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), kExitFailed);
    EXPECT_TRUE(dir.Read("DOOM2.WAD") == iwad);
    EXPECT_TRUE(dir.Read("PATCH.WAD") == pwad);
  }
}

TEST(BatchFailureTest, ZebTmpThatCannotBeCreatedStopsTheRun) {
  struct Case {
    std::vector<std::string> arguments;
    std::string keys;
    std::string message;
    int status;
  };
  const Case cases[] = {
      {{"-c", "DIRTY.WAD"}, "y", "\360 Can't open output file.\n", kExitFailed},
      {{"-as", "PATCH.WAD"}, "", "\360 Can't open output file.\n", kExitFailed},
      {{"-af", "PATCH.WAD"}, "", "\360 Can't open output file.\n", kExitFailed},
      // The input itself named ZEB.TMP would be cut to nothing by the output.
      {{"-c", "zeb.tmp"}, "y", "\360 Invalid input file.\n", kExitUsage},
      {{"-as", "zeb.tmp"}, "", "\360 Invalid in/output file.\n", kExitUsage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    ScratchDir dir;
    const Bytes iwad = OneSpriteOneFlatIwad();
    Bytes dirty = iwad;
    dirty.resize(dirty.size() + 100, 1);
    const Bytes pwad = BuildWad("PWAD", {{"TROOA1", Filled(30, 1)}, {"FLAT1", Filled(4096, 2)}});
    dir.Write("DOOM2.WAD", iwad);
    dir.Write("DIRTY.WAD", dirty);
    dir.Write("PATCH.WAD", pwad);
    if (c.arguments[1] == "zeb.tmp")
      dir.Write("ZEB.TMP", dirty);
    else
      fs::create_directory(dir / "ZEB.TMP");
    RunResult run = Driver(dir).Keys(c.keys).Run(c.arguments);
    EXPECT_TRUE(EndsWith(run.console, c.message)) << run.console;
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(dir.Read("DOOM2.WAD") == iwad);
    EXPECT_TRUE(dir.Read("DIRTY.WAD") == dirty);
    EXPECT_TRUE(dir.Read("PATCH.WAD") == pwad);
    if (c.arguments[1] == "zeb.tmp") {
      EXPECT_TRUE(dir.Read("ZEB.TMP") == dirty);
    } else {
      EXPECT_TRUE(fs::is_directory(dir / "ZEB.TMP"));
    }
  }
}

}  // namespace
}  // namespace zeb::testing
