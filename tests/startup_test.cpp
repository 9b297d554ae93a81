// Start-up, the command line and the exit, run as a user runs the program.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/driver.h"
#include "zeb/core/startup.h"

namespace zeb::testing {
namespace {

const std::string kBanner = "\360 ZEB v1.2 \360 Zebrafolio for Doom, Doom II & Heretic \360\n";
const std::string kHelp =
    "\nValid commands are:\n"
    " ZEB -file wadfile.wad    Use alternate WAD file.\n ZEB -c wadfile.wad       WAD cleaner.\n"
    " ZEB -as wadfile.wad      Add sprites to PWAD.\n ZEB -af wadfile.wad      Add flats to PWAD.\n"
    " ZEB -merge wadfile.wad   Merge a PWAD into your IWAD file. Will only combine\n"
    "                          both directories.\n"
    "                          Note: You must add this PWAD when starting!\n"
    " ZEB -restore             Restores your IWAD after merging.\n"
    " ZEB -undo [wadfile.wad]  Undo the last change to a WAD (default: the IWAD).\n"
    " ZEB -?                   Show this help.\n\nOr just copy ZEB in your Doom directory and start without "
    "parameters.\n";

TEST(StartupTest, HelpIsPrintedForQuestionMarkLoneNamesAndUpperCaseOptions) {
  for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
           {"-?"}, {"mywad.wad"}, {"-FILE", "doom2.wad"}, {"-C", "x.wad", "-AS"}}) {
    ScratchDir dir;
    dir.Copy(kFreedoom2, "DOOM2.WAD");
    RunResult run = Driver(dir).Run(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console, kBanner + kHelp) << arguments[0];
  }
}

// Only runs that reach the browser open the audio device; the first option
// the command line acts on decides, as it decides what the run does.
TEST(StartupTest, OnlyRunsThatReachTheBrowserNeedSound) {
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
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.arguments) line += a + " ";
    EXPECT_EQ(ReachesBrowser(c.arguments), c.browses) << line;
  }
}

TEST(StartupTest, MissingIwadEndsWithErrorTwoBelowTheBanner) {
  ScratchDir dir;
  RunResult run = Driver(dir).Run();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, kBanner + "\360 Abnormal termination. Error #2!\n");
  // The restored screen shows the banner on the first row, the message below.
  EXPECT_EQ(run.Row(0).substr(0, 10), "\360 ZEB v1.2");
  EXPECT_EQ(run.Row(1).substr(0, 33), "\360 Abnormal termination. Error #2!");
}

TEST(StartupTest, IwadSearchPrefersDoom2ThenDoomThenHeretic) {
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
  for (const Case& c : cases) {
    ScratchDir dir;
    for (auto& [name, source] : c.files) dir.Copy(source, name);
    RunResult run = Driver(dir).Run();
    EXPECT_NE(run.console.find("\360 Reading " + std::to_string(c.expectedEntries) + " entries...\n"),
              std::string::npos)
        << c.files[0].first;
  }
}

TEST(StartupTest, InteractiveStartReadsDirectoryAndPatchNamesThenRestoresTheScreen) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  RunResult run = Driver(dir).Run();
  EXPECT_EQ(run.console, kBanner + "\360 Reading 3649 entries...\n\360 Reading 995 pnames...\n");
  // The saved screen holds the banner only; the cursor stands after it.
  EXPECT_EQ(run.Row(0).substr(0, 10), "\360 ZEB v1.2");
  EXPECT_EQ(run.Row(1), std::string(80, ' '));
  EXPECT_EQ(run.cursorColumn, 0);
  EXPECT_EQ(run.cursorRow, 1);
}

TEST(StartupTest, FileOptionChecksTheNameAndReadsTheDirectory) {
  ScratchDir dir;
  dir.Copy(kFreedoom1, "a.wad");
  dir.Copy(kFreedoom1, "ab.wa");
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

TEST(StartupTest, BatchOptionsNeedAnIwadBeforeTheName) {
  ScratchDir dir;
  for (const char* option : {"-restore", "-merge", "-as", "-af"}) {
    EXPECT_EQ(Driver(dir).Run({option, "x"}).console, kBanner + "\360 Error reading main WAD file.\n") << option;
  }
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  EXPECT_EQ(Driver(dir).Run({"-merge", "x.wa"}).console, kBanner + "\360 Invalid input file.\n");
  EXPECT_EQ(Driver(dir).Run({"-merge", "xyzzy.wad"}).console, kBanner + "\360 Error reading input file.\n");
  EXPECT_EQ(Driver(dir).Run({"-as", "x.wa"}).console, kBanner + "\360 Invalid in/output file.\n");
  EXPECT_EQ(Driver(dir).Run({"-af", "xyzzy.wad"}).console, kBanner + "\360 Error reading input file.\n");
  EXPECT_EQ(Driver(dir).Run({"-c", "x.wa"}).console, kBanner + "\360 Invalid input file.\n");
  EXPECT_EQ(Driver(dir).Run({"-c", "xyzzy.wad"}).console, kBanner + "\360 Error reading input file.\n");
}

TEST(StartupTest, LeavingReturnsToTheStartDirectory) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  std::filesystem::path before = std::filesystem::current_path();
  Driver(dir).Run();
  EXPECT_EQ(std::filesystem::current_path(), before);
}

}  // namespace
}  // namespace zeb::testing
