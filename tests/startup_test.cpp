// Start-up, the command line and the exit, run as a user runs the program.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/driver.h"
#include "zeb/app/startup.h"
#include "zeb/core/exit_status.h"

namespace zeb::testing {
namespace {

// Every expected console text below begins with this banner, so a change to any byte of it breaks
// each whole-output comparison in the file.
const std::string kBanner = "\360 ZEB v1.2 \360 Zebrafolio for Doom, Doom II & Heretic \360\n";
// The full help, compared whole against the console after the banner; its last line lists the exit
// statuses the tests check through the kExit constants.
const std::string kHelp =
    "\nValid commands are:\n"
    " ZEB -file wadfile.wad    Use alternate WAD file.\n ZEB -c wadfile.wad       WAD cleaner.\n"
    " ZEB -as wadfile.wad      Add sprites to PWAD.\n ZEB -af wadfile.wad      Add flats to PWAD.\n"
    " ZEB -merge wadfile.wad   Merge a PWAD into your IWAD file. Will only combine\n"
    "                          both directories.\n"
    "                          Note: You must add this PWAD when starting!\n"
    " ZEB -restore             Restores your IWAD after merging.\n"
    " ZEB -undo [wadfile.wad]  Undo the last change to a WAD (default: the IWAD).\n"
    " ZEB -x wadfile.wad [dir] Write a WAD's resources into a folder (deutex's\n"
    "                          layout: wadinfo.txt, PNG, WAV, MIDI, text).\n"
    " ZEB -build wadinfo.txt out.wad\n"
    "                          Build a WAD from such a folder.\n"
    " ZEB -?                   Show this help.\n\nOr just copy ZEB in your Doom directory and start without "
    "parameters.\n"
    "\nExit status: 0 done, 1 failed, 2 wrong command line, 3 WAD file not found.\n";

// Asked for, the help ends the run as done; printed because no option was
// found, it ends it as a wrong command line.
TEST(StartupTest, HelpIsPrintedForQuestionMarkLoneNamesAndUpperCaseOptions) {
  // Each case pairs a command line with the status it must end with, while the console must show
  // the banner and help every time. In the second case the unknown word is skipped and -? is the
  // first option found, so it ends as done; upper-case options and "-y" are not recognised, so the
  // help is printed as a wrong command line.
  const struct {
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {{"-?"}, kExitDone},
      {{"junk", "-?", "-c", "x.wad"}, kExitDone},
      {{"mywad.wad"}, kExitUsage},
      {{"-FILE", "doom2.wad"}, kExitUsage},
      {{"-C", "x.wad", "-AS"}, kExitUsage},
      {{"-y"}, kExitUsage},
  };
  // Each case gets a fresh directory holding a DOOM2.WAD, so a missing IWAD can never be why the
  // help appears; the failure message names only the first argument.
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Copy(kFreedoom2, "DOOM2.WAD");
    RunResult run = Driver(dir).Run(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments[0];
    EXPECT_EQ(run.console, kBanner + kHelp) << c.arguments[0];
  }
}

// Only runs that reach the browser open the audio device; the first option
// the command line acts on decides, as it decides what the run does.
TEST(StartupTest, OnlyRunsThatReachTheBrowserNeedSound) {
  // ReachesBrowser is asked about the arguments alone, with nothing run. Leading unknown words are
  // skipped until an option is found: "word -file other.wad" browses while "word" alone does not,
  // and "-undo -file b.wad" does not because -undo comes first.
  const struct {
    std::vector<std::string> arguments;
    bool browses;
  } cases[] = {
      {{}, true},
      {{"-file", "other.wad"}, true},
      {{"word", "-file", "other.wad"}, true},
      {{"-?"}, false},
      {{"-c", "a.wad"}, false},
      {{"-as", "a.wad"}, false},
      {{"-af", "a.wad"}, false},
      {{"-merge", "a.wad"}, false},
      {{"-restore"}, false},
      {{"-undo"}, false},
      {{"-undo", "-file", "b.wad"}, false},
      {{"-c", "a.wad", "-file", "b.wad"}, false},
      {{"-FILE", "b.wad"}, false},
      {{"word"}, false},
  };
  // The joined arguments label a failing case; the empty command line gives an empty label.
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.arguments) line += a + " ";
    EXPECT_EQ(ReachesBrowser(c.arguments), c.browses) << line;
  }
}

// An empty scratch directory holds no IWAD at all, so the search fails before anything is read.
TEST(StartupTest, MissingIwadEndsWithErrorTwoBelowTheBanner) {
  ScratchDir dir;
  // The looked-for line names the scratch directory's own path, so it differs on every run.
  const std::string lookedFor =
      "\360 Looked for DOOM2.WAD, DOOM.WAD and HERETIC.WAD in " + dir.path().string() + ".\n";
  RunResult run = Driver(dir).Run();
  EXPECT_EQ(run.status, kExitNoWad);
  EXPECT_EQ(run.console, kBanner + "\360 Abnormal termination. Error #2!\n" + lookedFor);
  // The restored screen shows the banner on the first row, the message below.
  EXPECT_EQ(run.Row(0).substr(0, 10), "\360 ZEB v1.2");
  // Only the first 33 characters are compared, the length of the message itself.
  EXPECT_EQ(run.Row(1).substr(0, 33), "\360 Abnormal termination. Error #2!");

  // One that is there but cannot be opened for writing (a folder cannot,
  // even by root) is named as found.
  std::filesystem::create_directory(dir / "Doom.wad");
  // The folder named Doom.wad is matched despite its case, and the console then gains a line
  // naming it exactly as it is spelt on disk.
  run = Driver(dir).Run();
  EXPECT_EQ(run.status, kExitNoWad);
  EXPECT_EQ(run.console, kBanner + "\360 Abnormal termination. Error #2!\n" + lookedFor +
                             "\360 Doom.wad is there but cannot be opened for reading and writing.\n");
}

TEST(StartupTest, IwadSearchPrefersDoom2ThenDoomThenHeretic) {
  // expectedEntries is the entry count printed at start-up, used to tell which file was opened.
  struct Case {
    std::vector<std::pair<std::string, const char*>> files;
    int32_t expectedEntries;
  };
  // freedoom2 has 3649 entries, freedoom1 3081: the count tells which file won.
  const Case cases[] = {
      {{{"DOOM2.WAD", kFreedoom2}, {"DOOM.WAD", kFreedoom1}}, 3649},
      {{{"doom2.wad", kFreedoom2}, {"doom.wad", kFreedoom1}}, 3649},
      {{{"DOOM.WAD", kFreedoom1}, {"HERETIC.WAD", kFreedoom2}}, 3081},
      {{{"heretic.wad", kFreedoom2}, {"Doom.Wad", kFreedoom1}}, 3081},
      {{{"heretic.wad", kFreedoom1}}, 3081},
  };
  // The third case shows DOOM.WAD beating HERETIC.WAD even though the latter holds the larger
  // freedoom2, and the last shows a lone heretic.wad is opened whatever it holds.
  for (const Case& c : cases) {
    ScratchDir dir;
    for (auto& [name, source] : c.files) dir.Copy(source, name);
    RunResult run = Driver(dir).Run();
    EXPECT_NE(run.console.find("\360 Reading " + std::to_string(c.expectedEntries) + " entries...\n"),
              std::string::npos)
        << c.files[0].first;
  }
}

// With no arguments the run reads the directory and then the patch names, printing one line for
// each, in that order.
TEST(StartupTest, InteractiveStartReadsDirectoryAndPatchNamesThenRestoresTheScreen) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  RunResult run = Driver(dir).Run();
  EXPECT_EQ(run.console, kBanner + "\360 Reading 3649 entries...\n\360 Reading 995 pnames...\n");
  // The saved screen holds the banner only; the cursor stands after it.
  EXPECT_EQ(run.Row(0).substr(0, 10), "\360 ZEB v1.2");
  // The second row must be entirely blank, 80 spaces, and the cursor must stand at its start.
  EXPECT_EQ(run.Row(1), std::string(80, ' '));
  EXPECT_EQ(run.cursorColumn, 0);
  EXPECT_EQ(run.cursorRow, 1);
}

// Both copies are freedoom1, so a successful read prints 3081 entries.
TEST(StartupTest, FileOptionChecksTheNameAndReadsTheDirectory) {
  ScratchDir dir;
  dir.Copy(kFreedoom1, "a.wad");
  dir.Copy(kFreedoom1, "ab.wa");
  // "a.wa" is refused before any file lookup even though a.wad exists, and so is a -file with no
  // name; "nothere.wad" passes the check and fails only when it is read.
  EXPECT_EQ(Driver(dir).Run({"-file", "a.wa"}).console, kBanner + "\360 Invalid input file.\n");
  EXPECT_EQ(Driver(dir).Run({"-file"}).console, kBanner + "\360 Invalid input file.\n");
  EXPECT_EQ(Driver(dir).Run({"-file", "nothere.wad"}).console, kBanner + "\360 Error reading input file.\n");
  // Five characters are enough; the name is found whatever its case.
  EXPECT_EQ(Driver(dir).Run({"-file", "AB.WA"}).console,
            kBanner + "\360 Reading 3081 entries...\n\360 Reading 994 pnames...\n");
  // An unknown argument before -file is skipped.
  EXPECT_EQ(Driver(dir).Run({"junk", "-file", "A.WAD"}).console,
            kBanner + "\360 Reading 3081 entries...\n\360 Reading 994 pnames...\n");
}

// Cases later in the test reuse one directory, so the loop below must run before DOOM2.WAD is
// copied in.
TEST(StartupTest, BatchOptionsNeedAnIwadBeforeTheName) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
    int status;
  };
  ScratchDir dir;
  // With no IWAD, each of these options fails with the main-WAD error before its name is checked,
  // even the invalid "x".
  for (const char* option : {"-restore", "-merge", "-as", "-af"}) {
    const RunResult run = Driver(dir).Run({option, "x"});
    EXPECT_EQ(run.console, kBanner + "\360 Error reading main WAD file.\n") << option;
    EXPECT_EQ(run.status, kExitNoWad) << option;
  }
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  // Names refused by the check end as a wrong command line and names that cannot be read as WAD
  // not found; -restore on an IWAD that was never merged reads the directory and then fails.
  const Case cases[] = {
      {{"-merge", "x.wa"}, "\360 Invalid input file.\n", kExitUsage},
      {{"-merge"}, "\360 Invalid input file.\n", kExitUsage},
      {{"-merge", "xyzzy.wad"}, "\360 Error reading input file.\n", kExitNoWad},
      {{"-merge", "NOPE.WAD"}, "\360 Error reading input file.\n", kExitNoWad},
      {{"-as", "x.wa"}, "\360 Invalid in/output file.\n", kExitUsage},
      {{"-af", "xyzzy.wad"}, "\360 Error reading input file.\n", kExitNoWad},
      {{"-c", "x.wa"}, "\360 Invalid input file.\n", kExitUsage},
      {{"-c", "xyzzy.wad"}, "\360 Error reading input file.\n", kExitNoWad},
      {{"-file", "xyzzy.wad"}, "\360 Error reading input file.\n", kExitNoWad},
      {{"-restore"},
       "\360 Reading 3649 entries...\n\360 Original IWAD directory NOT found.\n\360 IWad restoring failed.\n",
       kExitFailed},
  };
  for (const Case& c : cases) {
    const RunResult run = Driver(dir).Run(c.arguments);
    EXPECT_EQ(run.console, kBanner + c.message) << c.arguments[0];
    EXPECT_EQ(run.status, c.status) << c.arguments[0];
  }
}

// The run's result is discarded; only the process's working directory afterwards is compared with
// the one it had before.
TEST(StartupTest, LeavingReturnsToTheStartDirectory) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  std::filesystem::path before = std::filesystem::current_path();
  Driver(dir).Run();
  EXPECT_EQ(std::filesystem::current_path(), before);
}

}  // namespace
}  // namespace zeb::testing
