// The browser's list movement, search, marking and jumps, driven by keys and
// read off the screen.
#include <gtest/gtest.h>

#include "tests/browser_support.h"
#include "zeb/app/startup.h"
#include "zeb/browser/browser.h"
#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/core/wad_directory.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/modes.h"

namespace zeb::testing {
namespace {

// What the list shows: the number in the first row, and the cursor's number
// and row.
struct View {
  int top, cursor, row;
  bool operator==(const View&) const = default;
};

std::ostream& operator<<(std::ostream& out, const View& v) {
  return out << "{top " << v.top << ", cursor " << v.cursor << " at row " << v.row << "}";
}

View ViewOf(const Screen& s) { return {std::stoi(Text(s, 2, 2, 5)), CursorNumber(s), CursorRowOn(s)}; }

struct KeyStep {
  enum Kind { kPlain, kExtended } kind;
  std::string codes;
};

KeyStep Ext(std::initializer_list<uint8_t> scans) { return {KeyStep::kExtended, std::string(scans.begin(), scans.end())}; }
KeyStep Plain(const std::string& codes) { return {KeyStep::kPlain, codes}; }

constexpr uint8_t kUp = 72, kDown = 80, kPgUp = 73, kPgDn = 81, kHome = 71, kEnd = 79;

// The view after the keys on a WAD of n numbered entries.
View ViewAfter(int n, const std::vector<KeyStep>& steps) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", NumberedWad(n));
  WriteDefaultConfig(dir);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  for (const KeyStep& step : steps) {
    for (char c : step.codes) {
      if (step.kind == KeyStep::kExtended)
        driver.Extended(static_cast<uint8_t>(c));
      else
        driver.Key(static_cast<uint8_t>(c));
    }
  }
  driver.Run();
  return ViewOf(recorder.shots.back());
}

TEST(BrowserKeysTest, MovementOnFiveEntries) {
  struct Case {
    std::vector<KeyStep> keys;
    View expected;
  };
  const Case cases[] = {
      {{}, {1, 1, 2}},
      {{Ext({kDown, kDown, kDown, kDown, kDown, kDown})}, {1, 5, 6}},
      {{Ext({kEnd})}, {1, 5, 6}},
      {{Ext({kPgDn})}, {1, 1, 2}},
      {{Ext({kDown, kPgDn})}, {1, 2, 3}},
      {{Ext({kUp})}, {1, 1, 2}},
      {{Ext({kEnd, kUp, kUp})}, {1, 3, 4}},
      {{Ext({kEnd, kHome})}, {1, 1, 2}},
      {{Ext({kEnd, kPgUp})}, {1, 1, 2}},
      // Capital letters share the scan codes: P is Down, H is Up, O is End.
      {{Plain("PPH")}, {1, 2, 3}},
      {{Plain("O")}, {1, 5, 6}},
  };
  for (const Case& c : cases) EXPECT_EQ(ViewAfter(5, c.keys), c.expected);
}

TEST(BrowserKeysTest, MovementOnHundredEntries) {
  struct Case {
    std::vector<KeyStep> keys;
    View expected;
  };
  const Case cases[] = {
      {{Ext({kPgDn})}, {22, 22, 2}},
      {{Ext({kDown, kDown, kPgDn})}, {22, 24, 4}},
      {{Ext({kEnd})}, {79, 100, 23}},
      {{Ext({kEnd, kDown})}, {79, 100, 23}},
      {{Ext({kPgDn, kPgDn, kPgDn})}, {64, 64, 2}},
      {{Ext({kPgDn, kPgDn, kPgDn, kPgDn})}, {79, 100, 23}},
      {{Ext({kEnd, kPgUp})}, {58, 79, 23}},
      {{Ext({kPgDn, kPgUp})}, {1, 1, 2}},
      {{Ext({kEnd, kPgUp, kPgUp, kPgUp, kPgUp})}, {1, 1, 2}},
      {{Ext({kPgDn, kUp})}, {21, 21, 2}},
      {{Plain(std::string(22, 'P'))}, {2, 23, 23}},
      {{Ext({kEnd, kHome})}, {1, 1, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(ViewAfter(100, c.keys), c.expected);
}

TEST(BrowserKeysTest, SearchPlacesTheFirstMatchAndKeepsPositionWithoutOne) {
  struct Case {
    std::string typed;
    View expected;
    std::string field;
  };
  const Case cases[] = {
      {"l5", {1, 5, 6}, "l5"},
      {"l50", {40, 50, 12}, "l50"},
      {"l99", {79, 99, 22}, "l99"},
      {"l50x", {40, 50, 12}, "l50x"},
      {"l50x\b\b\b7", {1, 7, 8}, "l7"},
      // A capital I is PgUp, not part of the search.
      {"l50I", {19, 29, 12}, "l50"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Write("DOOM2.WAD", NumberedWad(100));
    WriteDefaultConfig(dir);
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    driver.Keys(c.typed);
    driver.Run();
    const Screen& s = recorder.shots.back();
    EXPECT_EQ(ViewOf(s), c.expected) << c.typed;
    EXPECT_EQ(Text(s, 27, 22, 8), c.field + std::string(8 - c.field.size(), ' ')) << c.typed;
  }
}

TEST(BrowserKeysTest, SearchIgnoresCaseAndStopsAtEightCharacters) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", BuildWad({{"A1", {1}}, {"IMA", {1}}, {"IMPX", {1}}, {"imPY", {1}}, {"ABCDEFGH", {1}}}));
  WriteDefaultConfig(dir);
  {
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    driver.Keys("imp");
    driver.Run();
    EXPECT_EQ(CursorNumber(recorder.shots[1]), 2);  // "i" finds IMA
    EXPECT_EQ(CursorNumber(recorder.shots.back()), 3);
  }
  {
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    driver.Keys("abcdefghij");
    driver.Run();
    const Screen& s = recorder.shots.back();
    EXPECT_EQ(Text(s, 27, 22, 11), "abcdefgh   ");
    EXPECT_EQ(CursorNumber(s), 5);
  }
}

TEST(BrowserKeysTest, MarkingStepsDownAndUnmarkAllClears) {
  ScratchDir dir;
  dir.Write("DOOM2.WAD", NumberedWad(5));
  WriteDefaultConfig(dir, 4);
  Driver driver(dir);
  ScreenRecorder recorder(driver);
  // Mark 1 and 2, go to the end and mark 5 twice (on, off), then once more;
  // then F10, and "D" (F10's scan code as a letter) after marking 1 again.
  driver.Keys("  ").Extended(79).Keys("  ").Key(' ').Extended(68).Extended(71).Key(' ').Key('D');
  driver.Run();
  const auto& shots = recorder.shots;
  auto marked = [](const Screen& s, int row) { return Attr(s, 2, row) == 0x4F; };
  // After two SPACEs: 1 and 2 marked, cursor on 3.
  EXPECT_TRUE(marked(shots[2], 2));
  EXPECT_TRUE(marked(shots[2], 3));
  EXPECT_EQ(CursorNumber(shots[2]), 3);
  // SPACE on the last entry marks it and the cursor stays; again unmarks.
  EXPECT_EQ(CursorNumber(shots[5]), 5);
  EXPECT_EQ(CursorNumber(shots[6]), 5);
  EXPECT_EQ(CursorNumber(shots[7]), 5);
  EXPECT_TRUE(marked(shots[7], 2));
  // F10 clears them all.
  EXPECT_FALSE(marked(shots[9], 2));
  EXPECT_FALSE(marked(shots[9], 3));
  EXPECT_TRUE(marked(shots[12], 2));
  EXPECT_FALSE(marked(shots.back(), 2));
}

TEST(BrowserKeysTest, AltJumpsToTexturesAndPNamesOrSaysNotFound) {
  {
    ScratchDir dir;
    dir.Copy(kFreedoom2, "DOOM2.WAD");
    WriteDefaultConfig(dir);
    std::vector<WadRecord> records = ReadRecords(dir.Read("DOOM2.WAD"));
    auto indexOf = [&](const std::string& prefix) {
      for (size_t i = 0; i < records.size(); ++i)
        if (records[i].Name().rfind(prefix, 0) == 0) return static_cast<int>(i) + 1;
      return 0;
    };
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    driver.Alt('t').Alt('p');
    driver.Run();
    EXPECT_EQ(CursorNumber(recorder.shots[2]), indexOf("TEXTURE1"));
    EXPECT_EQ(CursorRowOn(recorder.shots[2]), 12);
    EXPECT_EQ(CursorNumber(recorder.shots[4]), indexOf("PNAMES"));
  }
  {
    ScratchDir dir;
    dir.Write("DOOM2.WAD", NumberedWad(30));
    WriteDefaultConfig(dir);
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    driver.Keys("l7").Alt('t').Key(' ').Alt('p');
    driver.Run();
    const auto& shots = recorder.shots;
    EXPECT_EQ(Text(shots[4], 18, 11, 44), " \263      Can't find texture-resource!      \263 ");
    EXPECT_EQ(CursorNumber(shots[5]), 7);
    EXPECT_EQ(Text(shots[7], 18, 11, 44), " \263      Can't find PNames resource!       \263 ");
    EXPECT_EQ(CursorNumber(shots[8]), 7);
  }
}


std::string MessageRow(const Screen& s) { return Text(s, 18, 11, 44); }

// What RET and F3 do by the kind of the entry, with the viewers and the
// exports not yet part of this test's concern: only the messages show. A
// map's marker and level lumps open the map view, palettes and colour maps
// their viewer; demos, the instrument bank and unknown resources still
// cannot be shown.
TEST(BrowserKeysTest, ReturnAndF3AnswerByKind) {
  struct Case {
    std::string search;
    std::vector<uint8_t> keys;
    std::string message;  // "" when no box appears
  };
  const std::string cantShow = " \263     Can't show/play this resource!     \263 ";
  const std::string cantExport = " \263   Can't export. No GIF/WAV resource!   \263 ";
  // The default "Sound output device" is None: sounds say so.
  const std::string noDevice = " \263      Sound output device is None.      \263 ";
  const Case cases[] = {
      {"things", {13}, ""},               {"demo1", {13}, cantShow},   {"map01", {13}, ""},
      {"blockmap", {13}, ""},             {"genmidi", {13}, cantShow},
      {"playpal", {13}, ""},              {"colormap", {13}, ""},      {"possa1", {13}, ""},        {"dspistol", {13}, noDevice},
      // A speaker sound plays as a digitised one does.
      {"dppistol", {13}, noDevice},
      {"things", {0, 61}, cantExport},    {"possa1", {0, 61}, ""},     {"dspistol", {0, 61}, ""},
      {"dppistol", {0, 61}, ""},  // a WAV of what the speaker plays: its dialog, no message
      {"d_runnin", {0, 61}, ""},  // music goes out as MIDI: its dialog, no message
      {"playpal", {0, 61}, ""},   // a PNG of the first palette: its dialog, no message
      {"genmidi", {0, 61}, cantExport},
  };
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  for (const Case& c : cases) {
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    driver.Keys(c.search);
    for (uint8_t k : c.keys) driver.Key(k);
    driver.Run();
    bool boxShown = false, rightBox = false;
    for (const Screen& s : recorder.shots) {
      if (Text(s, 18, 10, 2) != " \332") continue;
      boxShown = true;
      rightBox = rightBox || MessageRow(s) == c.message;
    }
    EXPECT_EQ(boxShown, !c.message.empty()) << c.search << " " << int(c.keys.back());
    if (!c.message.empty()) {
      EXPECT_TRUE(rightBox) << c.search;
    }
  }
}


// RET on a texture or PNAMES resource goes to its editor by name, with the
// search emptied and the list position kept for the way back.
TEST(BrowserKeysTest, ReturnOnTextureAndPNamesEmptiesTheSearch) {
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  std::vector<WadRecord> records = ReadRecords(dir.Read("DOOM2.WAD"));
  auto first = [&](const std::string& prefix) {
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].Name().rfind(prefix, 0) == 0) return static_cast<int>(i) + 1;
    return 0;
  };
  for (std::string name : {"texture1", "pnames"}) {
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    driver.Keys(name + "\r").Key(27);
    driver.Keys("poss");
    driver.Run();
    const auto& shots = recorder.shots;
    // The editor opens with an empty search field; ESC leaves it at the
    // browser's position.
    const size_t inEditor = name.size() + 1;
    EXPECT_EQ(Text(shots[inEditor], 27, 22, 8), std::string(8, ' ')) << name;
    EXPECT_EQ(CursorNumber(shots[inEditor + 1]), CursorNumber(shots[inEditor - 1])) << name;
    // Back in the browser, its field shows the emptied search too.
    EXPECT_EQ(Text(shots[inEditor + 1], 27, 22, 8), std::string(8, ' ')) << name;
    EXPECT_EQ(CursorNumber(shots.back()), first("POSS")) << name;
    EXPECT_EQ(Text(shots.back(), 27, 22, 8), "poss    ") << name;
  }
}

// The PNames editor runs the loop again as a selection screen: movement,
// viewing, marks and search only; "-" is a search character there.
TEST(BrowserKeysTest, SelectionModeOffersOnlyListKeys) {
  ScratchDir dir;
  dir.Write("A.WAD", NumberedWad(30));
  const std::vector<uint8_t> before = dir.Read("A.WAD");
  ResetGlobals();
  SetDefaultSettings();
  auto& pc = platform::Pc();
  pc.Reset();
  platform::HeadlessPresenter presenter;
  pc.SetPresenter(&presenter);
  std::vector<Screen> shots;
  presenter.onKeyRead = [&](platform::Machine& m) { shots.emplace_back(m.textMemory, m.textMemory + 4000); };
  ResourceDirectory.assign(30, WadDirEntry{});
  OpenWad = platform::DosFile::Open((dir / "A.WAD").string(), "rb+");
  ASSERT_TRUE(OpenWad);
  QuietLoad = 1;
  ReadWadDirectory();
  PNamesEditMode = PNamesSelectMode = 1;
  DrawDirectoryScreen();
  DrawDirectoryList();
  presenter.AddKey('-');
  presenter.AddExtendedKey(19, true);  // ALT+R
  presenter.AddExtendedKey(60);        // F2
  presenter.AddExtendedKey(80);        // Down still moves
  presenter.AddKey(' ');               // and SPACE still marks
  presenter.AddKey(27);
  RunBrowser();
  pc.SetPresenter(nullptr);

  EXPECT_EQ(dir.Read("A.WAD"), before);
  EXPECT_STREQ(SearchString, "-");
  EXPECT_EQ(MarkedCount, 1);
  EXPECT_EQ(ResourceDirectory[1].mark, 1);
  ASSERT_EQ(shots.size(), 9u);
  EXPECT_EQ(Text(shots.back(), 33, 10, 37), "Resource-Directory, Select new PNames");
  // No dialog box ever covered the list.
  for (const Screen& s : shots) EXPECT_NE(Text(s, 27, 10, 2), " \332");
  EXPECT_EQ(CursorNumber(shots.back()), 3);
  ResetGlobals();
}

}  // namespace
}  // namespace zeb::testing
