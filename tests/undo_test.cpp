// Undo of every change zeb makes to the open WAD: ALT+U in the browser and
// -undo on the command line give Freedoom's IWAD back byte for byte, and a
// journal that cannot be written stops a change before the WAD is touched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/undo_support.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

const Bytes& Freedoom2() {
  static const Bytes bytes = [] {
    ScratchDir dir;
    dir.Copy(kFreedoom2, "F.WAD");
    return dir.Read("F.WAD");
  }();
  return bytes;
}

void PrepareFolder(const ScratchDir& dir, const Bytes& iwad) {
  dir.Write("DOOM2.WAD", iwad);
  dir.Write("SPRITES.WAD", MergePwad(iwad));
  WriteDefaultConfig(dir);
}

// Runs a change: keys in the browser (then ALT+U when undo is set), or its
// command line. Returns the status line the run ended with.
std::string RunChange(const ScratchDir& dir, const WadChange& change, bool undo) {
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  if (!change.keys) {
    driver.Run(change.arguments);
    return "";
  }
  change.keys(driver);
  if (undo) driver.Alt('u');
  driver.Extended(68);  // F10, which leaves the status line: its read shows the line
  driver.Run();
  return recorder.shots.empty() ? "" : Text(recorder.shots.back(), 27, 4, 49);
}

std::string Padded(const std::string& text) { return text + std::string(49 - text.size(), ' '); }

TEST(UndoTest, EachChangeUndoneGivesTheFreedoomIwadBackByteForByte) {
  for (const WadChange& change : WadChanges()) {
    SCOPED_TRACE(change.name);
    ScratchDir dir;
    PrepareFolder(dir, Freedoom2());
    change.Prepare(dir);
    const Bytes pwad = dir.Read("SPRITES.WAD");
    if (change.keys) {
      // In the same run: the change, then ALT+U.
      EXPECT_EQ(RunChange(dir, change, true), Padded("Undone: " + change.what));
    } else {
      RunChange(dir, change, false);
      ASSERT_NE(dir.Read("DOOM2.WAD"), Freedoom2());
      const RunResult undo = Driver(dir).Run({"-undo"});
      EXPECT_EQ(undo.status, 0);
      EXPECT_TRUE(EndsWith(undo.console, "\360 Undone in DOOM2.WAD: " + change.what + ".\n")) << undo.console;
      // The PWAD a merge changed has a history of its own.
      EXPECT_NE(dir.Read("SPRITES.WAD"), pwad);
      EXPECT_EQ(Driver(dir).Run({"-undo", "sprites.wad"}).status, 0);
      EXPECT_EQ(dir.Read("SPRITES.WAD"), pwad);
    }
    EXPECT_TRUE(dir.Read("DOOM2.WAD") == Freedoom2());
    // Back where zeb first changed it: the history is gone, and so is the journal.
    EXPECT_FALSE(fs::exists(dir / "DOOM2.ZUJ"));
    const RunResult nothing = Driver(dir).Run({"-undo"});
    EXPECT_EQ(nothing.status, 1);
    EXPECT_TRUE(EndsWith(nothing.console, "\360 Nothing to undo in DOOM2.WAD.\n")) << nothing.console;
  }
}

// Changes in separate runs, then undone one run at a time: each undo gives
// the state before its change, newest first; the journal costs about one
// directory per change, not the WAD.
TEST(UndoTest, ChangesOfSeveralRunsAreUndoneInReverseOrder) {
  ScratchDir dir;
  PrepareFolder(dir, Freedoom2());
  std::vector<Bytes> states = {Freedoom2()};
  const std::vector<WadChange> changes = {
      {"rename", {}, [](Driver& d) { d.Keys("demo1").Alt('r').Keys("newname\r"); }, {}, "rename of DEMO1 to NEWNAME"},
      {"F5 behind the end", [](const ScratchDir& dir) { dir.Write("DEMO2.RAW", Filled(20000, 7)); },
       [](Driver& d) { d.Keys("demo2").Extended(kUndoF5).Key(13); }, {}, "import into DEMO2"},
      {"delete of marked entries", {}, [](Driver& d) { d.Keys("demo3   -"); }, {}, "delete of 3 entries"},
      {"merge", {}, nullptr, {"-merge", "sprites.wad"}, "merge of sprites.wad"},
  };
  for (const WadChange& change : changes) {
    change.Prepare(dir);
    RunChange(dir, change, false);
    states.push_back(dir.Read("DOOM2.WAD"));
    ASSERT_NE(states.back(), states[states.size() - 2]) << change.name;
  }
  const int64_t directoryBytes = 16 * ParseWad(Freedoom2()).count;
  EXPECT_LT(static_cast<int64_t>(fs::file_size(dir / "DOOM2.ZUJ")), directoryBytes * (1 + 4) + 30000);
  for (size_t i = changes.size(); i-- > 0;) {
    SCOPED_TRACE(changes[i].name);
    const RunResult undo = Driver(dir).Run({"-undo"});
    EXPECT_TRUE(EndsWith(undo.console, "\360 Undone in DOOM2.WAD: " + changes[i].what + ".\n")) << undo.console;
    EXPECT_TRUE(dir.Read("DOOM2.WAD") == states[i]);
  }
  EXPECT_EQ(Driver(dir).Run({"-undo"}).status, 1);
}

// Several changes in one run, then ALT+U as often: the browser shows each
// state again, and the last ALT+U finds nothing left.
TEST(UndoTest, AltUStepsBackThroughTheChangesOfARun) {
  ScratchDir dir;
  PrepareFolder(dir, Freedoom2());
  dir.Write("NEWNAME.RAW", Filled(20000, 7));
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  // Rename DEMO1, import into it, delete it; then three undos and one more.
  driver.Keys("demo1").Alt('r').Keys("newname\r");
  driver.Extended(kUndoF5).Key(13).Key('-');
  driver.Alt('u').Alt('u').Alt('u').Alt('u');
  driver.Extended(68);  // F10, which leaves the status line: its read shows the last undo's
  driver.Run();
  // Each key is read as two bytes: the line after an undo shows at both
  // reads of the next key.
  ASSERT_GE(recorder.shots.size(), 8u);
  const size_t last = recorder.shots.size() - 1;
  EXPECT_EQ(Text(recorder.shots[last - 7], 27, 4, 49), Padded("Undone: delete of NEWNAME"));
  EXPECT_EQ(Text(recorder.shots[last - 5], 27, 4, 49), Padded("Undone: import into NEWNAME"));
  EXPECT_EQ(Text(recorder.shots[last - 3], 27, 4, 49), Padded("Undone: rename of DEMO1 to NEWNAME"));
  EXPECT_EQ(Text(recorder.shots[last], 27, 4, 49), Padded("Nothing to undo"));
  // The list shows the entry again under its old name, under the cursor.
  EXPECT_EQ(Text(recorder.shots[last], 7, CursorRowOn(recorder.shots[last]), 8), "DEMO1   ");
  EXPECT_TRUE(dir.Read("DOOM2.WAD") == Freedoom2());
}

// A WAD opened read-only (-file) is not written by ALT+U; its history stays
// for a run that may write it.
TEST(UndoTest, WadOpenedReadOnlyIsNotUndone) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", SmallFreedoomIwad());
  WriteDefaultConfig(dir);
  Driver change(dir);
  change.Keys("demo1-");
  change.Run();
  const Bytes changed = dir.Read("DOOM2.WAD");
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  driver.Alt('u').Extended(68);
  driver.Run({"-file", "doom2.wad"});
  ASSERT_FALSE(recorder.shots.empty());
  EXPECT_EQ(Text(recorder.shots.back(), 27, 4, 49), Padded("Can't undo: WAD opened read-only"));
  EXPECT_EQ(dir.Read("DOOM2.WAD"), changed);
  EXPECT_EQ(Driver(dir).Run({"-undo"}).status, 0);
  EXPECT_EQ(dir.Read("DOOM2.WAD"), SmallFreedoomIwad());
}

// A WAD changed by other means after zeb's change: the history no longer
// fits it. Undo refuses rather than write old bytes over the new ones, and
// the next start ends the history and says so once.
TEST(UndoTest, WadChangedOutsideIsNeverWrittenByUndo) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", SmallFreedoomIwad());
  WriteDefaultConfig(dir);
  Driver change(dir);
  change.Keys("demo1-");
  change.Run();
  Bytes edited = dir.Read("DOOM2.WAD");
  edited[ParseWad(edited).directoryOffset + 8] = 'X';  // another tool renames a lump
  dir.Write("DOOM2.WAD", edited);
  const RunResult first = Driver(dir).Run({"-undo"});
  EXPECT_EQ(first.status, 1);
  EXPECT_NE(first.console.find("\360 DOOM2.WAD: changed outside ZEB, its undo history ends here.\n"), std::string::npos)
      << first.console;
  EXPECT_EQ(dir.Read("DOOM2.WAD"), edited);
  EXPECT_FALSE(fs::exists(dir / "DOOM2.ZUJ"));
  const RunResult second = Driver(dir).Run({"-undo"});
  EXPECT_EQ(second.console.find("outside"), std::string::npos);
}

// The cleaner rebuilds the file: its history ends, and it says so.
TEST(UndoTest, CleanerEndsTheHistory) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", SmallFreedoomIwad());
  WriteDefaultConfig(dir);
  Driver change(dir);
  change.Keys("demo1-");
  change.Run();
  ASSERT_TRUE(fs::exists(dir / "DOOM2.ZUJ"));
  Driver cleaner(dir);
  cleaner.Key('y');
  const RunResult clean = cleaner.Run({"-c", "doom2.wad"});
  EXPECT_TRUE(EndsWith(clean.console, "\360 doom2.wad was rebuilt: its undo history ends here.\n")) << clean.console;
  EXPECT_FALSE(fs::exists(dir / "DOOM2.ZUJ"));
  EXPECT_EQ(Driver(dir).Run({"-undo"}).status, 1);
  // Without a history the cleaner says nothing of it.
  Driver again(dir);
  again.Key('y');
  EXPECT_EQ(again.Run({"-c", "doom2.wad"}).console.find("history"), std::string::npos);
}

// A journal that cannot be written (a folder in its place, as a read-only
// folder would refuse it: root writes into those) stops every change before
// the WAD is touched, with a message.
TEST(UndoTest, UnwritableJournalStopsTheChangeBeforeTheWadIsTouched) {
  for (const WadChange& change : WadChanges()) {
    SCOPED_TRACE(change.name);
    ScratchDir dir;
    const Bytes iwad = SmallFreedoomIwad();
    PrepareFolder(dir, iwad);
    change.Prepare(dir);
    const Bytes pwad = dir.Read("SPRITES.WAD");
    fs::create_directory(dir / "DOOM2.ZUJ");
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    RunResult run;
    if (change.keys) {
      change.keys(driver);
      run = driver.Run();
      bool told = false;
      for (const Screen& s : recorder.shots)
        told = told || (Text(s, 20, 11, 40).find("Can't write the undo journal") != std::string::npos &&
                        Text(s, 20, 12, 40).find("DOOM2.ZUJ: nothing was changed.") != std::string::npos);
      EXPECT_TRUE(told);
    } else {
      run = driver.Run(change.arguments);
      EXPECT_NE(run.console.find("\360 Can't write the undo journal DOOM2.ZUJ: nothing was changed.\n"),
                std::string::npos)
          << run.console;
    }
    EXPECT_EQ(dir.Read("DOOM2.WAD"), iwad);
    EXPECT_EQ(dir.Read("SPRITES.WAD"), pwad);
  }
  if (geteuid() != 0) {
    ScratchDir dir;
    PrepareFolder(dir, SmallFreedoomIwad());
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    Driver driver(dir);
    driver.Keys("demo1-");
    driver.Run();
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(dir.Read("DOOM2.WAD"), SmallFreedoomIwad());
  }
}

// A full disk: the journal's record of the directory does not fit, while
// the delete itself (a directory at the front of the file, written in
// place) would. The delete is refused with a message; with undo switched
// off it is made.
TEST(UndoTest, FullDiskForTheJournalStopsTheChange) {
  std::vector<TestLump> lumps;
  for (int i = 0; i < 100; ++i) lumps.push_back({"L" + std::to_string(i), Filled(200, static_cast<uint8_t>(i))});
  const Bytes wad = BuildWadDirectoryFirst("IWAD", lumps);
  const int64_t limit = 12 + 100 * 16 + 40;  // the WAD's writes fit, the journal's entry not
  for (bool journal : {true, false}) {
    SCOPED_TRACE(journal);
    ScratchDir dir;
    dir.Write("DOOM2.WAD", wad);
    WriteDefaultConfig(dir);
    if (!journal) setenv("ZEB_UNDO", "off", 1);
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    driver.Key('-');
    {
      FileSizeLimit full(limit);
      driver.Run();
    }
    unsetenv("ZEB_UNDO");
    if (journal) {
      EXPECT_EQ(dir.Read("DOOM2.WAD"), wad);
      bool told = false;
      for (const Screen& s : recorder.shots) told = told || Text(s, 20, 11, 40).find("Can't write the undo journal") != std::string::npos;
      EXPECT_TRUE(told);
      EXPECT_FALSE(fs::exists(dir / "DOOM2.ZUJ"));
    } else {
      EXPECT_EQ(ParseWad(dir.Read("DOOM2.WAD")).count, 99);
    }
  }
}

}  // namespace
}  // namespace zeb::testing
