// The command line's wildcards as find-first read them.
#include <gtest/gtest.h>

#include "razodar/file_match.h"

namespace razodar::testing {
namespace {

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
  for (const Case& c : cases) EXPECT_EQ(WildcardMatches(c.mask, c.name), c.matches) << c.mask << " " << c.name;
}

}  // namespace
}  // namespace razodar::testing
