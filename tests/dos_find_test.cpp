/*
 * Tests the DOS-style wildcard matcher and the directory search built on it. DosMaskMatches is
 * checked against a table of masks and names, with case ignored. DosFind is driven by calling
 * First and then Next until one returns false. The fixture moves the process into a scratch folder
 * for each test and back afterwards, so relative masks search that folder. The searches check
 * which entries each attribute set lets through, the attribute of a folder the user cannot write,
 * the lack of dot entries at the root, and how modification times are packed into DOS date and
 * time words.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/driver.h"
#include "zeb/platform/dos_file.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;
using platform::DosFind;
using platform::DosMaskMatches;

// The table shows that '?' may match nothing ("DOOM?.WAD" takes "DOOM.WAD") but never more than
// one character or the dot ("A?B" refuses "A.B"). It also shows that '*' may stand inside a name
// ("F*1.WAD"), and that "*." takes only names without an extension.
TEST(DosMaskTest, MatchesLikeDosWildcards) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.WAD", "doom2.wad", true},       {"*.WAD", "Doom2.Wad", true},
      {"*.WAD", "DOOM2.WAD.BAK", false},  {"*.WAD", "DOOM2.WA", false},
      {"*.*", "README", true},            {"*.*", "A.B", true},
      {"*", "NOTES.TXT", true},           {"*.", "README", true},
      {"*.", "README.TXT", false},        {"POSS?1.*", "POSSA1.RAW", true},
      {"POSS?1.*", "possb1", true},       {"POSS?1.*", "POSSA2.RAW", false},
      {"DOOM?.WAD", "DOOM.WAD", true},    {"DOOM?.WAD", "DOOM2.WAD", true},
      {"DOOM?.WAD", "DOOM12.WAD", false}, {"*.WA?", "X.WA", true},
      {"A?B", "A.B", false},              {"?.WAD", "AB.WAD", false},
      {"F*1.WAD", "F0001.WAD", true},     {"F*1.WAD", "F0002.WAD", false},
      {"ZEB.CFG", "zeb.cfg", true},       {"ZEB.CFG", "ZEB.CF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DosMaskMatches(c.mask, c.name), c.matches) << c.mask << " " << c.name;
}

class DosFindTest : public ::testing::Test {
 protected:
  // Relative masks and the plain names written by dir_ both depend on this working directory, and
  // TearDown puts back the saved one.
  void SetUp() override {
    before_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  void TearDown() override { fs::current_path(before_); }

  // Name -> attribute of everything a search reports.
  static std::map<std::string, uint8_t> Find(const std::string& mask, uint8_t attributes) {
    std::map<std::string, uint8_t> found;
    DosFind find;
    // The map is keyed by name, so the order of the search does not matter; a name reported twice
    // keeps its last attribute.
    for (bool more = find.First(mask, attributes); more; more = find.Next())
      found[find.entry().name] = find.entry().attribute;
    return found;
  }
  static void Stamp(const std::string& name, int year, int month, int day, int hour, int minute, int second) {
    ASSERT_TRUE(SetLocalModificationTime(name, year, month, day, hour, minute, second));
  }

  ScratchDir dir_;
  fs::path before_;
};

TEST_F(DosFindTest, DirectoriesDotEntriesAndHiddenFilesFollowTheAttributes) {
  dir_.Write("A.WAD", {});
  dir_.Write(".hidden.wad", {});
  fs::create_directory(dir_ / "SUB.WAD");
  fs::create_directory(dir_ / ".git");
  using M = std::map<std::string, uint8_t>;
  // With no attribute bits only plain files show. A name starting with a dot counts as hidden, so
  // ".hidden.wad" appears only when kAttrHidden is asked and then carries it. ".git" is a hidden
  // directory, so neither the directory bit nor the hidden bit alone brings it in.
  EXPECT_EQ(Find("*.WAD", 0), (M{{"A.WAD", platform::kAttrArchive}}));
  EXPECT_EQ(Find("*.WAD", platform::kAttrDirectory),
            (M{{"A.WAD", platform::kAttrArchive}, {"SUB.WAD", platform::kAttrDirectory}}));
  EXPECT_EQ(Find("*.*", platform::kAttrDirectory),
            (M{{".", platform::kAttrDirectory},
               {"..", platform::kAttrDirectory},
               {"A.WAD", platform::kAttrArchive},
               {"SUB.WAD", platform::kAttrDirectory}}));
  EXPECT_EQ(Find("*.WAD", platform::kAttrHidden),
            (M{{"A.WAD", platform::kAttrArchive}, {".hidden.wad", platform::kAttrArchive | platform::kAttrHidden}}));
  DosFind none;
  // A search that matches nothing fails at First.
  EXPECT_FALSE(none.First("*.GIF", platform::kAttrDirectory));
}

// The file selector takes only entries whose attribute is exactly "directory";
// a folder the user cannot write to must still be one. Root writes
// anywhere, so the search runs in a child process that, when root, gives
// its rights up for those of nobody first; the child makes sure the folder
// is not writable for it before it searches.
TEST_F(DosFindTest, UnwritableFolderIsAPlainDirectory) {
  // These exit codes let the parent tell a failed switch or a still-writable folder apart from the
  // attribute byte the child exits with when the search succeeds.
  constexpr int kStillWritable = 200, kNoSwitch = 201;
  fs::create_directory(dir_ / "LOCKED");
  fs::permissions(dir_ / "LOCKED", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // nobody may list the scratch folder (the child works in it already).
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  dir_.Write("FILE.WAD", {});
  fs::permissions(dir_ / "FILE.WAD", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const uid_t nobody = 65534;
    // Supplementary groups and the group are dropped before the user id, because after setuid the
    // process may no longer change them.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
      _exit(kNoSwitch);
    // If the folder is still writable here, the test would not show what it claims, so the child
    // stops.
    if (access("LOCKED", W_OK) == 0) _exit(kStillWritable);
    const auto found = Find("*.*", platform::kAttrDirectory);
    const auto locked = found.find("LOCKED");
    const auto file = found.find("FILE.WAD");
    // The file, not the user's to write either, is read-only.
    if (locked == found.end() || file == found.end() || file->second != (platform::kAttrArchive | platform::kAttrReadOnly))
      _exit(202);
    // _exit hands the attribute of LOCKED to the parent as the exit status without running the
    // test framework's exit handlers in the child.
    _exit(locked->second);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The rights go back before any assertion can end the test early.
  fs::permissions(dir_ / "LOCKED", fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_NE(WEXITSTATUS(status), kNoSwitch) << "could not become nobody";
  ASSERT_NE(WEXITSTATUS(status), kStillWritable) << "the folder stayed writable";
  EXPECT_EQ(WEXITSTATUS(status), platform::kAttrDirectory);
}

TEST_F(DosFindTest, RootHasNoDotEntries) {
  // At the filesystem root the search reports no "." or ".." entries, though it still finds
  // entries.
  fs::current_path("/");
  auto found = Find("*.*", platform::kAttrDirectory);
  EXPECT_FALSE(found.empty());
  EXPECT_EQ(found.count("."), 0u);
  EXPECT_EQ(found.count(".."), 0u);
}

TEST_F(DosFindTest, DateAndTimeArePackedFromTheModificationTime) {
  struct Case {
    int year, month, day, hour, minute, second;
    uint16_t date, time;
  } cases[] = {
      {2024, 5, 17, 13, 45, 31, 44 << 9 | 5 << 5 | 17, 13 << 11 | 45 << 5 | 15},
      {1980, 1, 1, 0, 0, 0, 1 << 5 | 1, 0},
      {1975, 6, 15, 12, 0, 0, 1 << 5 | 1, 0},  // before DOS time: its first day
      {2107, 12, 31, 23, 59, 58, 127 << 9 | 12 << 5 | 31, 23 << 11 | 59 << 5 | 29},
      {2150, 1, 1, 0, 0, 0, 127 << 9 | 12 << 5 | 31, 23 << 11 | 59 << 5 | 29},  // after: its last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    dir_.Write("STAMP.DAT", {});
    Stamp("STAMP.DAT", c.year, c.month, c.day, c.hour, c.minute, c.second);
    DosFind find;
    ASSERT_TRUE(find.First("STAMP.DAT", 0));
    EXPECT_EQ(find.entry().date, c.date);
    EXPECT_EQ(find.entry().time, c.time);
  }
}

}  // namespace
}  // namespace zeb::testing
