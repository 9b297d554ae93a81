// Replacing a WAD by the rebuilt "ZEB.TMP": what is in the folder, the
// target's permissions, a file system of its own and resource limits must
// never cost the user a file or report a failure as success.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/batch_support.h"
#include "zeb/platform/dos_file.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

// A PWAD with dead space, so that -c has something to do.
Bytes PatchWad() {
  // The three lumps fill 60 + 4096 + 40 bytes after the 12-byte header, so BuildWad places the
  // directory at 4208; this moves it to 4308, leaving 100 bytes that no record points to.
  Bytes wad = BuildWad("PWAD", {{"TROOA1", Filled(60, 7)}, {"FLAT1", Filled(4096, 8)}, {"MAP01", Filled(40, 9)}});
  // Move the directory behind 100 bytes of padding.
  const uint32_t directory = GetU32(wad, 8);
  // The records are copied out first because the resize drops them; lump offsets stay valid since
  // no lump data moves.
  Bytes records(wad.begin() + directory, wad.end());
  wad.resize(directory);
  wad.insert(wad.end(), 100, 0xEE);
  wad.insert(wad.end(), records.begin(), records.end());
  PutU32(wad, 8, directory + 100);
  return wad;
}

struct BatchCase {
  std::vector<std::string> arguments;
};

// The three runs that the tests below expect to replace PATCH.WAD with new content.
const BatchCase kReplacingRuns[] = {{{"-c", "PATCH.WAD"}}, {{"-as", "PATCH.WAD"}}, {{"-af", "PATCH.WAD"}}};

TEST(BatchReplaceTest, ALinkNamedZebTmpIsReplacedNotWrittenThrough) {
  // Both spellings are tried because a DOS-style name may match an existing file in any case, as
  // the next test shows for Open.
  for (const char* linkName : {"ZEB.TMP", "zeb.tmp"}) {
    for (const BatchCase& c : kReplacingRuns) {
      SCOPED_TRACE(c.arguments[0] + std::string(" ") + linkName);
      ScratchDir dir;
      dir.Write("DOOM2.WAD", OneSpriteOneFlatIwad());
      dir.Write("PATCH.WAD", PatchWad());
      const Bytes victim = {'k', 'e', 'e', 'p', '\n'};
      dir.Write("victim.txt", victim);
      // The link target is relative, so it resolves to victim.txt inside the scratch folder;
      // writing through the link would alter victim.
      fs::create_symlink("victim.txt", dir / linkName);
      RunResult run = Driver(dir).Keys("y").Run(c.arguments);
      EXPECT_NE(run.console.find("Done."), std::string::npos) << run.console;
      EXPECT_TRUE(dir.Read("victim.txt") == victim);
      // A symlink left under the WAD's name would mean the link, not the rebuilt file, took its
      // place.
      EXPECT_FALSE(fs::is_symlink(dir / "PATCH.WAD"));
      EXPECT_EQ(ParseWad(dir.Read("PATCH.WAD")).kind, "PWAD");
    }
  }
}

// The link is named Zeb.Tmp while Open is asked for ZEB.TMP; the checks at the end require the
// open to land on that existing name, replacing the link by a plain 3-byte file.
TEST(BatchReplaceTest, CreatingZebTmpNeverFollowsALink) {
  ScratchDir dir;
  const Bytes victim = {'v'};
  dir.Write("victim.txt", victim);
  fs::create_symlink(dir / "victim.txt", dir / "Zeb.Tmp");
  const fs::path here = fs::current_path();
  // Open takes a bare name, which resolves against the current directory, so the test moves into
  // the scratch folder and moves back before checking.
  fs::current_path(dir.path());
  for (const char* mode : {"wb", "wb+"}) {
    auto file = platform::DosFile::Open("ZEB.TMP", mode);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Write("new", 3), 3u);
    EXPECT_TRUE(file->Close());
  }
  fs::current_path(here);
  EXPECT_TRUE(dir.Read("victim.txt") == victim);
  EXPECT_FALSE(fs::is_symlink(dir / "Zeb.Tmp"));
  EXPECT_EQ(fs::file_size(dir / "Zeb.Tmp"), 3u);
}

fs::perms Mode(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

TEST(BatchReplaceTest, TheReplacedWadKeepsItsPermissions) {
  // Two distinct modes, 0600 and 0640, so the result must follow the original file rather than
  // happen to match one fixed mode.
  for (fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
    for (const BatchCase& c : kReplacingRuns) {
      SCOPED_TRACE(c.arguments[0]);
      ScratchDir dir;
      dir.Write("DOOM2.WAD", OneSpriteOneFlatIwad());
      dir.Write("PATCH.WAD", PatchWad());
      fs::permissions(dir / "PATCH.WAD", mode);
      RunResult run = Driver(dir).Keys("y").Run(c.arguments);
      EXPECT_NE(run.console.find("Done."), std::string::npos) << run.console;
      // Different bytes prove the file was actually rewritten, so the mode check below is about
      // the new file.
      EXPECT_NE(dir.Read("PATCH.WAD"), PatchWad());
      EXPECT_EQ(Mode(dir / "PATCH.WAD"), mode);
    }
  }
}

TEST(BatchReplaceTest, AReadOnlyWadIsNotReplacedAndNoSuccessIsReported) {
  for (const BatchCase& c : kReplacingRuns) {
    SCOPED_TRACE(c.arguments[0]);
    ScratchDir dir;
    dir.Write("DOOM2.WAD", OneSpriteOneFlatIwad());
    dir.Write("PATCH.WAD", PatchWad());
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(dir / "PATCH.WAD", readOnly);
    RunResult run = Driver(dir).Keys("y").Run(c.arguments);
    // Root may open it for update; anyone else is refused at the start.
    EXPECT_TRUE(EndsWith(run.console, "\360 Error writing output file.\n") ||
                EndsWith(run.console, "\360 Error reading input file.\n"))
        << run.console;
    EXPECT_EQ(run.console.find("Done."), std::string::npos) << run.console;
    EXPECT_TRUE(dir.Read("PATCH.WAD") == PatchWad());
    EXPECT_EQ(Mode(dir / "PATCH.WAD"), readOnly);
    EXPECT_FALSE(fs::exists(dir / "ZEB.TMP"));
  }
}

// "ZEB.TMP" is built in the current folder; the WAD may live on another file
// system, where a rename cannot reach.
TEST(BatchReplaceTest, AWadOnAnotherFileSystemIsReplacedBeforeSuccessIsTold) {
  // /dev/shm is used only as a likely second file system; the test skips itself when it is missing
  // or shares the scratch folder's device.
  const fs::path other = "/dev/shm";
  struct stat here, there;
  ScratchDir dir;
  if (stat(other.c_str(), &there) != 0 || stat(dir.path().c_str(), &here) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system";
  for (const BatchCase& c : kReplacingRuns) {
    SCOPED_TRACE(c.arguments[0]);
    const fs::path folder = other / ("zeb-replace-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path target = folder / "PATCH.WAD";
    {
      ScratchDir writer;
      writer.Write("P", PatchWad());
      fs::copy_file(writer / "P", target, fs::copy_options::overwrite_existing);
    }
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    dir.Write("DOOM2.WAD", OneSpriteOneFlatIwad());
    // The target is given by its absolute path, so the WAD lives under /dev/shm while ZEB.TMP is
    // built in the current folder dir.
    RunResult run = Driver(dir).Keys("y").Run({c.arguments[0], target.string()});
    // Result, mode and folder listing are all captured before remove_all, so the checks below run
    // on saved values and the folder is removed even when one of them fails.
    const Bytes result = [&] {
      std::ifstream in(target, std::ios::binary);
      return Bytes(std::istreambuf_iterator<char>(in), {});
    }();
    const fs::perms mode = Mode(target);
    std::vector<std::string> left;
    for (const auto& item : fs::directory_iterator(folder)) left.push_back(item.path().filename().string());
    fs::remove_all(folder);
    EXPECT_NE(run.console.find("Done."), std::string::npos) << run.console;
    EXPECT_EQ(run.console.find("Error"), std::string::npos) << run.console;
    EXPECT_NE(result, PatchWad());
    EXPECT_EQ(ParseWad(result).kind, "PWAD");
    EXPECT_EQ(mode, fs::perms::owner_read | fs::perms::owner_write);
    // Only the WAD may remain in its folder: no temporary file may be left beside it.
    EXPECT_EQ(left, std::vector<std::string>{"PATCH.WAD"});
    EXPECT_FALSE(fs::exists(dir / "ZEB.TMP"));
  }
}

// A shell's "ulimit -f" leaves SIGXFSZ at its default, which would end the
// program in the middle of a write.
TEST(BatchReplaceTest, AFileSizeLimitFailsTheWriteInsteadOfEndingTheProgram) {
  struct Case {
    std::vector<std::string> arguments;
    int64_t limit;
    const char* ending;
  };
  const Bytes iwad = OneSpriteOneFlatIwad();
  // 2000 bytes is under half of PatchWad's 4356, so the rewrite must fail; for -merge the limit is
  // the IWAD's 5088 bytes plus 40.
  const Case cases[] = {
      {{"-c", "PATCH.WAD"}, 2000, "\360 Error writing output file.\n"},
      {{"-as", "PATCH.WAD"}, 2000, "\360 Error writing output file.\n"},
      {{"-af", "PATCH.WAD"}, 2000, "\360 Error writing output file.\n"},
      {{"-merge", "PATCH.WAD"}, static_cast<int64_t>(iwad.size()) + 40,
       "\360 Error writing output file.\n\360 PWad merging failed.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    ScratchDir dir;
    dir.Write("DOOM2.WAD", iwad);
    dir.Write("PATCH.WAD", PatchWad());
    ChildLimits limits;
    limits.fileSize = c.limit;
    limits.ignoreFileSizeSignal = false;
    ChildRun run = RunZebProcess(dir, c.arguments, "y", limits);
    // A child ended by SIGXFSZ reports a signal status, not an exit, and fails here before the
    // output is examined.
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
    std::string expected;
    // The child's raw output is compared, so each "\360" in the ending is first replaced by the
    // three bytes given here.
    for (char ch : std::string(c.ending)) expected += ch == '\360' ? std::string("\xE2\x89\xA1") : std::string(1, ch);
    EXPECT_TRUE(EndsWith(run.output, expected)) << run.output;
    EXPECT_TRUE(dir.Read("DOOM2.WAD") == iwad);
    EXPECT_TRUE(dir.Read("PATCH.WAD") == PatchWad());
    EXPECT_FALSE(fs::exists(dir / "ZEB.TMP"));
  }
}

}  // namespace
}  // namespace zeb::testing
