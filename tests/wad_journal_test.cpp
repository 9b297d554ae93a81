// The journal file on its own: its name beside the WAD, and a journal cut
// or damaged anywhere in its last change, as a crash leaves it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/batch_support.h"
#include "zeb/journal/wad_journal.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;
using journal::WadJournal;

TEST(WadJournalTest, JournalNameReplacesTheExtension) {
  const struct {
    const char* wad;
    const char* journal;
  } cases[] = {
      {"DOOM2.WAD", "DOOM2.ZUJ"},   {"map.wad", "map.zuj"},           {"../wads/Mine.Wad", "../wads/Mine.ZUJ"},
      {"NOEXT", "NOEXT.ZUJ"},       {"dir.d/NOEXT", "dir.d/NOEXT.ZUJ"}, {"OLD.ZUJ", "OLD.ZUJ.ZUJ"},
      {"TRAILING.", "TRAILING..ZUJ"},
  };
  for (const auto& c : cases) EXPECT_EQ(journal::JournalNameFor(c.wad), c.journal) << c.wad;
}

// Two changes made through the journal as the commands make them: an
// in-place overwrite with a new count, then data and a directory behind the
// end with the header switched last.
struct Recorded {
  Bytes original, middle, changed;  // the WAD before, between and after
  Bytes journalAfterFirst, journalAfterBoth;
};

void InPlaceChange(platform::DosFile& wad, WadJournal& journal) {
  ASSERT_TRUE(journal.BeginChange("delete of", "B"));
  const Bytes bytes = Filled(50, 9);
  ASSERT_TRUE(journal.KeepBefore(12, 50));
  wad.Seek(12);
  wad.Write(bytes.data(), bytes.size());
  uint8_t count[4] = {2, 0, 0, 0};
  ASSERT_TRUE(journal.NoteHeader(4, count, 4));
  wad.Seek(4);
  wad.Write(count, 4);
  ASSERT_TRUE(journal.EndChange(wad.Flush()));
}

void AppendingChange(platform::DosFile& wad, WadJournal& journal) {
  ASSERT_TRUE(journal.BeginChange("import into", "A"));
  const int64_t end = wad.Length();
  const Bytes data = Filled(700, 4);
  wad.Seek(end);
  wad.Write(data.data(), data.size());
  const Bytes directory = Filled(48, 5);
  wad.Write(directory.data(), directory.size());
  uint8_t offset[4];
  const uint32_t at = static_cast<uint32_t>(end + 700);
  for (int i = 0; i < 4; ++i) offset[i] = static_cast<uint8_t>(at >> (8 * i));
  ASSERT_TRUE(journal.NoteHeader(8, offset, 4));
  wad.Seek(8);
  wad.Write(offset, 4);
  ASSERT_TRUE(journal.EndChange(wad.Flush()));
}

Recorded Record(const ScratchDir& dir) {
  Recorded r;
  r.original = BuildWad("PWAD", {{"A", Filled(100, 1)}, {"B", Filled(100, 2)}, {"C", Filled(100, 3)}});
  dir.Write("T.WAD", r.original);
  auto wad = platform::DosFile::Open((dir / "T.WAD").string(), "rb+");
  WadJournal journal;
  journal.Attach((dir / "T.WAD").string(), wad.get(), true);
  InPlaceChange(*wad, journal);
  r.middle = dir.Read("T.WAD");
  r.journalAfterFirst = dir.Read("T.ZUJ");
  AppendingChange(*wad, journal);
  r.changed = dir.Read("T.WAD");
  r.journalAfterBoth = dir.Read("T.ZUJ");
  return r;
}

// Recovers the WAD with a fresh journal object, as a new start does; then
// undoes what the journal still holds, down to the original.
journal::Recovery Recover(const ScratchDir& dir) {
  auto wad = platform::DosFile::Open((dir / "T.WAD").string(), "rb+");
  WadJournal journal;
  journal.Attach((dir / "T.WAD").string(), wad.get(), true);
  return journal.Recover();
}

int UndoAll(const ScratchDir& dir) {
  auto wad = platform::DosFile::Open((dir / "T.WAD").string(), "rb+");
  WadJournal journal;
  journal.Attach((dir / "T.WAD").string(), wad.get(), true);
  int undone = 0;
  while (journal.UndoLast().outcome == journal::UndoResult::kUndone) ++undone;
  return undone;
}

TEST(WadJournalTest, LastChangeCutAnywhereGoesBackToTheStateBeforeIt) {
  ScratchDir dir;
  const Recorded r = Record(dir);
  ASSERT_GT(r.journalAfterBoth.size(), r.journalAfterFirst.size());
  ASSERT_NE(r.middle, r.changed);
  // The second change's entries: BEGN, HEAD, DONE. The WAD is touched only
  // once BEGN is whole, and its header only once HEAD is.
  std::vector<size_t> ends;
  for (size_t at = r.journalAfterFirst.size(); at < r.journalAfterBoth.size();)
    ends.push_back(at += 12 + GetU32(r.journalAfterBoth, at + 4));
  ASSERT_EQ(ends.size(), 3u);
  Bytes newDataOldHeader = r.changed;
  std::copy(r.middle.begin(), r.middle.begin() + 12, newDataOldHeader.begin());
  for (size_t cut = r.journalAfterFirst.size(); cut < r.journalAfterBoth.size(); ++cut) {
    SCOPED_TRACE(cut);
    const bool beginWhole = cut >= ends[0];
    dir.Write("T.WAD", !beginWhole ? r.middle : cut < ends[1] ? newDataOldHeader : r.changed);
    dir.Write("T.ZUJ", Bytes(r.journalAfterBoth.begin(), r.journalAfterBoth.begin() + static_cast<long>(cut)));
    const journal::Recovery recovery = Recover(dir);
    EXPECT_EQ(dir.Read("T.WAD"), r.middle);
    EXPECT_EQ(recovery.outcome, beginWhole ? journal::Recovery::kPutBack : journal::Recovery::kNothing);
    // The first change is still in the history, and only it.
    EXPECT_EQ(dir.Read("T.ZUJ"), r.journalAfterFirst);
    EXPECT_EQ(UndoAll(dir), 1);
    EXPECT_EQ(dir.Read("T.WAD"), r.original);
    EXPECT_FALSE(fs::exists(dir / "T.ZUJ"));
  }
}

TEST(WadJournalTest, DamagedLastEntryCountsAsTorn) {
  ScratchDir dir;
  const Recorded r = Record(dir);
  for (size_t at : {r.journalAfterBoth.size() - 1, r.journalAfterBoth.size() - 20}) {
    SCOPED_TRACE(at);
    Bytes damaged = r.journalAfterBoth;
    damaged[at] ^= 0x40;
    dir.Write("T.WAD", r.changed);
    dir.Write("T.ZUJ", damaged);
    EXPECT_EQ(Recover(dir).outcome, journal::Recovery::kPutBack);
    EXPECT_EQ(dir.Read("T.WAD"), r.middle);
    EXPECT_EQ(UndoAll(dir), 1);
    EXPECT_EQ(dir.Read("T.WAD"), r.original);
  }
}

TEST(WadJournalTest, WholeJournalUndoesBothChangesNewestFirst) {
  ScratchDir dir;
  const Recorded r = Record(dir);
  EXPECT_EQ(Recover(dir).outcome, journal::Recovery::kNothing);
  auto wad = platform::DosFile::Open((dir / "T.WAD").string(), "rb+");
  WadJournal journal;
  journal.Attach((dir / "T.WAD").string(), wad.get(), true);
  const journal::UndoResult first = journal.UndoLast();
  EXPECT_EQ(first.what, "import into A");
  EXPECT_EQ(dir.Read("T.WAD"), r.middle);
  EXPECT_EQ(journal.UndoLast().what, "delete of B");
  EXPECT_EQ(dir.Read("T.WAD"), r.original);
  EXPECT_EQ(journal.UndoLast().outcome, journal::UndoResult::kNothing);
}

// A file of the journal's name that is no journal is never written or
// removed, and a journal another WAD left is not used.
TEST(WadJournalTest, ForeignFilesInTheJournalsPlaceStayAsTheyAre) {
  ScratchDir dir;
  const Recorded r = Record(dir);
  const Bytes text = {'n', 'o', 't', 'e', 's'};
  dir.Write("T.ZUJ", text);
  dir.Write("T.WAD", r.original);
  EXPECT_EQ(Recover(dir).outcome, journal::Recovery::kNothing);
  auto wad = platform::DosFile::Open((dir / "T.WAD").string(), "rb+");
  WadJournal journal;
  journal.Attach((dir / "T.WAD").string(), wad.get(), true);
  EXPECT_FALSE(journal.BeginChange("delete of", "A"));
  EXPECT_FALSE(journal.EndHistory());
  EXPECT_EQ(dir.Read("T.ZUJ"), text);
  // T.PWD shares the name T.ZUJ with T.WAD, whose journal it holds.
  dir.Write("T.ZUJ", r.journalAfterFirst);
  dir.Write("T.PWD", r.changed);
  auto other = platform::DosFile::Open((dir / "T.PWD").string(), "rb+");
  WadJournal otherJournal;
  otherJournal.Attach((dir / "T.PWD").string(), other.get(), true);
  EXPECT_EQ(otherJournal.Recover().outcome, journal::Recovery::kNothing);
  EXPECT_EQ(otherJournal.UndoLast().outcome, journal::UndoResult::kNothing);
  EXPECT_EQ(dir.Read("T.PWD"), r.changed);
  EXPECT_EQ(dir.Read("T.ZUJ"), r.journalAfterFirst);
}

}  // namespace
}  // namespace zeb::testing
