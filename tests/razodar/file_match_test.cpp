// The command line's wildcards as find-first read them, and the files a
// pattern finds on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "razodar/file_match.h"
#include "tests/razodar/pcx_fixture.h"

namespace razodar::testing {
namespace {

namespace fs = std::filesystem;

TEST(WildcardTest, MatchesAsFindFirstDid) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.pcx", "TITLE.PCX", true},     {"*.PCX", "title.pcx", true},   {"*.pcx", "title.pcx.bak", false},
      {"*.pcx", "title.gif", false},    {"SAM*.pcx", "sample.pcx", true}, {"SAM*.pcx", "xsam.pcx", false},
      {"SAM???.pcx", "SAM1.PCX", true}, {"SAM???.pcx", "SAM123.PCX", true}, {"SAM???.pcx", "SAM1234.PCX", false},
      {"a?c", "abc", true},             {"a?c", "ac", false},           {"ab?", "ab", true},
      {"*.*", "README", true},          {"*.", "README", true},         {"*.", "a.pcx", false},
      {"one.pcx", "ONE.PCX", true},     {"one.pcx", "one.pc", false},   {"*", "a.pcx", true},
  };
  // The mask and name go into the failure message, so a broken row in the table can be told apart.
  for (const Case& c : cases) EXPECT_EQ(WildcardMatches(c.mask, c.name), c.matches) << c.mask << " " << c.name;
}

// One byte is written so each file exists with content; the temporary stream closes at the end of
// the statement.
void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

class MatchingFilesTest : public ::testing::Test {
 protected:
  // The paths found, with the scratch folder's prefix taken off.
  std::vector<std::string> Found(const std::string& pattern) {
    // The root ends in a slash so that stripping it below also takes off the separator;
    // MatchingFiles gets the full path.
    const std::string root = folder_.path().string() + "/";
    std::vector<std::string> found;
    for (std::string path : MatchingFiles(root + pattern)) {
      // Every path found must begin with the root exactly as passed in; otherwise substr would cut
      // the wrong prefix.
      EXPECT_EQ(path.rfind(root, 0), 0u) << path;
      found.push_back(path.substr(root.size()));
    }
    return found;
  }
  ScratchFolder folder_;
};

TEST_F(MatchingFilesTest, NamesInOrderWithoutRegardToCase) {
  // "b.gif" is left out by its extension. "_x.pcx" comes first because the order is case-folded to
  // lower case: '_' sorts before 'a' there, though after 'A' in byte order. "a.pcx" precedes
  // "A0.pcx" since '.' sorts below '0'.
  for (const char* name : {"c.Pcx", "B.PCX", "a.pcx", "A0.pcx", "_x.pcx", "b.gif"}) Touch(folder_ / name);
  // Byte order would put the capitals first; names that differ only in
  // case keep a fixed order.
  EXPECT_EQ(Found("*.pcx"), (std::vector<std::string>{"_x.pcx", "a.pcx", "A0.pcx", "B.PCX", "c.Pcx"}));
  Touch(folder_ / "b.pcx");
  // The two names that differ only in case come out as "B.PCX" then "b.pcx".
  EXPECT_EQ(Found("?.PCX"), (std::vector<std::string>{"a.pcx", "B.PCX", "b.pcx", "c.Pcx"}));
}

TEST_F(MatchingFilesTest, FolderPartsAreFoundWithoutRegardToCase) {
  fs::create_directories(folder_ / "pics" / "Sub");
  fs::create_directories(folder_ / "Other");
  fs::create_directories(folder_ / "other");
  Touch(folder_ / "pics" / "a.pcx");
  Touch(folder_ / "pics" / "Sub" / "b.pcx");
  Touch(folder_ / "Other" / "upper.pcx");
  Touch(folder_ / "other" / "lower.pcx");
  Touch(folder_ / "PICTURES");  // a file, not the folder asked for
  struct Case {
    const char* pattern;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"pics/*.pcx", {"pics/a.pcx"}},
      {"PICS/*.pcx", {"pics/a.pcx"}},
      {"Pics/SUB/*.PCX", {"pics/Sub/b.pcx"}},
      {"PICS//sub/./B.PCX", {"pics//Sub/./b.pcx"}},
      {"pics/../PICS/a.pcx", {"pics/../pics/a.pcx"}},
      // Where case alone tells two folders apart, the one spelled as typed.
      {"other/*.pcx", {"other/lower.pcx"}},
      {"Other/*.pcx", {"Other/upper.pcx"}},
      {"OTHER/*.pcx", {"Other/upper.pcx"}},
      {"pictures/*.pcx", {}},
      {"missing/*.pcx", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Found(c.pattern), c.found) << c.pattern;
}

TEST_F(MatchingFilesTest, LinksToFilesAreFollowed) {
  fs::create_directories(folder_ / "real");
  fs::create_directories(folder_ / "pics");
  Touch(folder_ / "real" / "picture.pcx");
  fs::create_symlink("../real/picture.pcx", folder_ / "pics" / "relative.pcx");
  fs::create_symlink(folder_ / "real" / "picture.pcx", folder_ / "pics" / "absolute.pcx");
  fs::create_symlink("relative.pcx", folder_ / "pics" / "chain.pcx");
  fs::create_symlink("../real", folder_ / "pics" / "folder.pcx");
  fs::create_symlink("../real/missing.pcx", folder_ / "pics" / "dangling.pcx");
  // Only links that end in a regular file count: "folder.pcx" points to a folder and
  // "dangling.pcx" to nothing, so both are left out, while the chain through "relative.pcx" is
  // found.
  EXPECT_EQ(Found("pics/*.pcx"), (std::vector<std::string>{"pics/absolute.pcx", "pics/chain.pcx",
                                                            "pics/relative.pcx"}));
  // A folder reached through a link.
  fs::create_directory_symlink("real", folder_ / "Linked");
  // The lower-case "linked" finds the link "Linked", and the path keeps the link's name rather
  // than its target "real".
  EXPECT_EQ(Found("linked/*.pcx"), (std::vector<std::string>{"Linked/picture.pcx"}));
}

}  // namespace
}  // namespace razodar::testing
