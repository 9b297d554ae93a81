// The status panel and the kind flags for real Freedoom resources and for
// small WADs built to hit each rule of the classification.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "tests/browser_support.h"
#include "zeb/lumps/lump_kinds.h"

namespace zeb::testing {
namespace {

struct Panel {
  std::string type;   // row 8 from column 27, 28 cells
  std::string usage;  // row 8 from column 55, 21 cells
  uint8_t typeAttr = 0;
  int graphicKind = 0, soundFlag = 0, musicFlag = 0, textScreenFlag = 0;
  int sizeX = 0, sizeY = 0;
  int speakerFlag = 0;
  int colourTables = 0;
};

// Runs the driver and reads the panel and the flags at every key read.
std::vector<Panel> Panels(Driver& driver) {
  std::vector<Panel> panels;
  driver.presenter().onKeyRead = [&](platform::Machine& m) {
    Screen s(m.textMemory, m.textMemory + 4000);
    panels.push_back({Text(s, 27, 8, 28), Text(s, 55, 8, 21), Attr(s, 27, 8), GraphicKind, SoundFlag, MusicFlag,
                      TextScreenFlag, PictureSizeX, PictureSizeY, SpeakerFlag, ColourTableFlag});
  };
  driver.Run();
  return panels;
}

std::string Pad(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

std::string RunPython(const std::string& script, const std::string& argument) {
  std::string command = "/usr/bin/python3 -c '" + script + "' " + argument;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

// Version, skill, map and time of a demo, read by Python from the WAD. The
// map is MAPxx in a WAD of MAPxx levels (Doom II's), and where no episode
// has the map (maps 1 to 9), else ExMy.
const char* kDemoReader = R"(
import re, struct, sys
d = open(sys.argv[1], "rb").read()
n, off = struct.unpack_from("<ii", d, 4)
names = [struct.unpack_from("<8s", d, off + 16 * i + 8)[0].split(b"\0")[0] for i in range(n)]
doom2 = any(re.fullmatch(rb"MAP[0-9][0-9]", name) for name in names)
for i in range(n):
    o, s, name = struct.unpack_from("<ii8s", d, off + 16 * i)
    if name.rstrip(b"\0") == sys.argv[2].encode():
        b = d[o:o + 4]
        v = (b[0] - 100) % 256
        fields = b[1:4] if v <= 10 else b[0:3]
        if v > 10: v = 4
        t = int((s - 14) // 4 * 100 / 35)
        level = "MAP%02d" % fields[2] if doom2 or fields[2] > 9 else "E%dM%d" % (fields[1], fields[2])
        print("%d Skill %d, %s, Time: %d:%d,%dm" % (v, fields[0] + 1, level, t // 6000, t % 6000 // 100, t % 100), end="")
        break
)";

// The counts the status panel gives, read by Python from the WAD: MAP01's
// lines (14-byte LINEDEFS records), PLAYPAL's palettes, COLORMAP's maps and
// the counts that open TEXTURE1 and PNAMES.
const char* kCountReader = R"(
import struct, sys
d = open(sys.argv[1], "rb").read()
n, off = struct.unpack_from("<ii", d, 4)
lumps = [struct.unpack_from("<ii8s", d, off + 16 * i) for i in range(n)]
size = {name.rstrip(b"\0"): (o, s) for o, s, name in reversed(lumps)}
map01 = [name.rstrip(b"\0") for o, s, name in lumps].index(b"MAP01")
linedefs = next(s for o, s, name in lumps[map01 + 1:] if name.rstrip(b"\0") == b"LINEDEFS")
print(linedefs // 14, size[b"PLAYPAL"][1] // 768, size[b"COLORMAP"][1] // 256,
      struct.unpack_from("<i", d, size[b"TEXTURE1"][0])[0], struct.unpack_from("<i", d, size[b"PNAMES"][0])[0])
)";

TEST(ClassifyTest, FreedoomResourcesOfEveryKind) {
  std::istringstream counts(RunPython(kCountReader, kFreedoom2));
  std::string lines, palettes, maps, textures, pnames;
  counts >> lines >> palettes >> maps >> textures >> pnames;
  ASSERT_FALSE(pnames.empty());
  struct Case {
    std::string search;
    std::string type, usage;
    int graphicKind, soundFlag, musicFlag, textScreenFlag;
    int colourTables = 0;
  };
  const Case cases[] = {
      {"things", "Map lump of MAP01", "", 0, 0, 0, 0},
      {"blockmap", "Map lump of MAP01", "", 0, 0, 0, 0},
      {"map01", "Map, " + lines + " lines", "", 0, 0, 0, 0},
      {"possa1", "Graphic Resource [", "Zombieman", 1, 0, 0, 0},
      {"floor0_1", "Graphic Resource [ 64, 64]", "Floor/Ceiling", 2, 0, 0, 0},
      {"dspistol", "Sound Resource", "", 0, 1, 0, 0},
      {"dppistol", "Speaker Sound Resource", "", 0, 0, 0, 0},
      {"d_runnin", "Music Resource (MIDI)", "", 0, 0, 1, 0},  // a standard MIDI file
      {"endoom", "Text mode screen", "", 0, 0, 0, 1},
      {"playpal", "Palette (" + palettes + ")", "", 0, 0, 0, 0, 1},
      {"colormap", "Colour map (" + maps + ")", "", 0, 0, 0, 0, 2},
      {"texture1", "Textures (" + textures + ")", "", 0, 0, 0, 0},
      {"pnames", "Patch names (" + pnames + ")", "", 0, 0, 0, 0},
      {"genmidi", "Instrument bank", "", 0, 0, 0, 0},
      {"dmxgusc", "Unknown", "", 0, 0, 0, 0},
  };
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteDefaultConfig(dir);
  for (const Case& c : cases) {
    Driver driver(dir);
    driver.Keys(c.search);
    std::vector<Panel> panels = Panels(driver);
    const Panel& p = panels.back();
    EXPECT_EQ(p.type.substr(0, c.type.size()), c.type) << c.search;
    if (c.type.rfind("Graphic", 0) != 0) {
      EXPECT_EQ(p.type, Pad(c.type, 28)) << c.search;
    }
    EXPECT_EQ(p.usage, Pad(c.usage, 21)) << c.search;
    EXPECT_EQ(p.typeAttr, 0x07) << c.search;
    EXPECT_EQ(p.colourTables, c.colourTables) << c.search;
    EXPECT_EQ(p.graphicKind, c.graphicKind) << c.search;
    EXPECT_EQ(p.soundFlag, c.soundFlag) << c.search;
    EXPECT_EQ(p.musicFlag, c.musicFlag) << c.search;
    EXPECT_EQ(p.textScreenFlag, c.textScreenFlag) << c.search;
    // A speaker sound plays through the speaker and goes out as WAV.
    EXPECT_EQ(p.speakerFlag, c.type.rfind("Speaker", 0) == 0 ? 1 : 0) << c.search;
    if (c.graphicKind == 1) {
      // The picture's own width and height from its header.
      char size[16];
      std::snprintf(size, sizeof size, "[%3d,%3d]", p.sizeX, p.sizeY);
      EXPECT_EQ(p.type.substr(17, 9), size);
      EXPECT_GT(p.sizeX, 0);
    }
  }
}

// Doom II's demos name its maps MAPxx, Doom's ExMy.
TEST(ClassifyTest, DemosShowVersionSkillMapAndTime) {
  for (const auto& [wad, level] : {std::pair{kFreedoom2, "MAP"}, std::pair{kFreedoom1, "E"}}) {
    ScratchDir dir;
    dir.Copy(wad, "DOOM2.WAD");
    WriteDefaultConfig(dir);
    for (std::string demo : {"DEMO1", "DEMO2", "DEMO3"}) {
      SCOPED_TRACE(std::string(wad) + " " + demo);
      std::string expected = RunPython(kDemoReader, (dir / "DOOM2.WAD").string() + " " + demo);
      ASSERT_FALSE(expected.empty());
      EXPECT_NE(expected.find(std::string(", ") + level), std::string::npos) << expected;
      Driver driver(dir);
      ScreenRecorder recorder(driver);
      std::string keys = demo;
      for (char& c : keys) c = static_cast<char>(std::tolower(c));
      driver.Keys(keys);
      driver.Run();
      const Screen& s = recorder.shots.back();
      EXPECT_EQ(Text(s, 27, 8, 12 + static_cast<int>(expected.size())), "Demo LMP v1." + expected);
      EXPECT_EQ(Attr(s, 27, 8), 0x07);
      // The numbers come through the console in the cells' white on black.
      EXPECT_EQ(Attr(s, 39, 8), 0x0F);
      EXPECT_EQ(recorder.cursors.back(), std::make_pair(1, 1));
    }
  }
}

std::vector<uint8_t> Words(std::initializer_list<int> words, size_t size) {
  std::vector<uint8_t> data(size, 0x80);
  size_t at = 0;
  for (int w : words) {
    if (at + 1 < size) {
      data[at] = static_cast<uint8_t>(w);
      data[at + 1] = static_cast<uint8_t>(w >> 8);
    }
    at += 2;
  }
  return data;
}

std::vector<uint8_t> Bytes(std::initializer_list<int> bytes, size_t size) {
  std::vector<uint8_t> data(size, 0);
  size_t at = 0;
  for (int b : bytes) data[at++] = static_cast<uint8_t>(b);
  return data;
}

TEST(ClassifyTest, RulesOnBuiltResources) {
  struct Case {
    Lump lump;
    std::string type, usage;
    int graphicKind, soundFlag, musicFlag, textScreenFlag;
  };
  const Case cases[] = {
      {{"FLATA", Words({64, 64}, 4096)}, "Graphic Resource [ 64, 64]", "Floor/Ceiling", 2, 0, 0, 0},
      {{"PICA", Words({100, 50}, 4096)}, "Graphic Resource [100, 50]", "", 1, 0, 0, 0},
      {{"FLATB", Words({0x8080, 0x8080}, 4096)}, "Graphic Resource [ 64, 64]", "Floor/Ceiling", 2, 0, 0, 0},
      {{"FLATC", Words({0x8080, 0x8080}, 4160)}, "Graphic Resource [ 64, 64]", "Floor/Ceiling", 2, 0, 0, 0},
      {{"things", Words({0, 0}, 20)}, "Unknown", "", 0, 0, 0, 0},
      // A map's marker: any entry before a run of level lumps.
      {{"E1M1", {}}, "Map, no LINEDEFS", "", 0, 0, 0, 0},
      {{"THINGS", Words({10, 10}, 20)}, "Map lump of E1M1", "", 0, 0, 0, 0},
      {{"BOSSA1", Words({40, 60}, 60001)}, "Graphic Resource [ 40, 60]", "", 1, 0, 0, 0},
      {{"BOSSA1", Words({40, 60}, 6000)}, "Graphic Resource [ 40, 60]", "Baron Of Hell", 1, 0, 0, 0},
      {{"BOS2A1", Words({40, 60}, 6000)}, "Graphic Resource [ 40, 60]", "Hell Knight", 1, 0, 0, 0},
      {{"misfa0", Words({9, 9}, 200)}, "Graphic Resource [  9,  9]", "Rocket-launcher", 1, 0, 0, 0},
      {{"DSBEEP", Words({0, 96}, 100)}, "Speaker Sound Resource", "", 0, 0, 0, 0},
      // The count is unsigned, and may leave bytes behind the tones; a
      // count the lump does not hold is no speaker sound.
      {{"DPBEEP", Words({0, 97}, 100)}, "Sound Resource", "", 0, 1, 0, 0},
      {{"DPBEEP", Words({0, 95}, 100)}, "Speaker Sound Resource", "", 0, 0, 0, 0},
      {{"DPLONG", Words({0, 32768}, 32772)}, "Speaker Sound Resource", "", 0, 0, 0, 0},
      {{"DPLONG", Words({0, 65535}, 65540)}, "Speaker Sound Resource", "", 0, 0, 0, 0},
      {{"DPLONG", Words({0, 65535}, 65538)}, "Sound Resource", "", 0, 1, 0, 0},
      {{"DPSHORT", Words({0, 0}, 3)}, "Sound Resource", "", 0, 1, 0, 0},
      {{"dsbeep", Words({400, 0}, 100)}, "Sound Resource", "", 0, 1, 0, 0},
      {{"NOISE", Words({3, 11025}, 100)}, "Sound Resource", "", 0, 1, 0, 0},
      {{"D_EMPTY", {}}, "Music Resource (MUS)", "", 0, 0, 1, 0},
      {{"musx", Words({0, 0}, 30)}, "Music Resource (MUS)", "", 0, 0, 1, 0},
      {{"demo9", Bytes({2, 0, 5, 1}, 14 + 4 * 35 * 65 + 4 * 3)}, "Demo LMP v1.4 Skill 3, E0M5, Time: 1:5,8", "", 0, 0,
       0, 0},
      {{"DEMO8", Bytes({109, 3, 1, 2}, 14 + 4 * 35 * 2)}, "Demo LMP v1.9 Skill 4, E1M2, Ti", "", 0, 0, 0, 0},
      // No episode has a map 15: a Doom II demo, in a WAD without levels.
      {{"DEMO7", Bytes({109, 3, 1, 15}, 14 + 4 * 35 * 2)}, "Demo LMP v1.9 Skill 4, MAP15, T", "", 0, 0, 0, 0},
      {{"endtext", Words({0, 0}, 4000)}, "Text mode screen", "", 0, 0, 0, 1},
      {{"LOADING", Words({0, 0}, 4000)}, "Text mode screen", "", 0, 0, 0, 1},
      {{"LOADIX", Words({0, 0}, 40)}, "Unknown", "", 0, 0, 0, 0},
  };
  std::vector<Lump> lumps;
  for (const Case& c : cases) lumps.push_back(c.lump);
  ScratchDir dir;
  dir.Write("DOOM2.WAD", BuildWad(lumps));
  WriteDefaultConfig(dir);
  Driver driver(dir);
  for (size_t i = 1; i < lumps.size(); ++i) driver.Extended(80);
  std::vector<Panel> panels = Panels(driver);
  // Shots at the 0 of each Down key, then the ESC at the end.
  for (size_t i = 0; i < lumps.size(); ++i) {
    const Case& c = cases[i];
    const Panel& p = panels[2 * i];
    std::string row = p.type + p.usage;
    EXPECT_EQ(row.substr(0, c.type.size()), c.type) << c.lump.name;
    if (c.type.rfind("Demo", 0) != 0) {
      EXPECT_EQ(p.type, Pad(c.type, 28)) << c.lump.name;
      EXPECT_EQ(p.usage, Pad(c.usage, 21)) << c.lump.name;
    }
    EXPECT_EQ(p.graphicKind, c.graphicKind) << c.lump.name;
    EXPECT_EQ(p.soundFlag, c.soundFlag) << c.lump.name;
    EXPECT_EQ(p.musicFlag, c.musicFlag) << c.lump.name;
    EXPECT_EQ(p.textScreenFlag, c.textScreenFlag) << c.lump.name;
    EXPECT_EQ(p.speakerFlag, c.type.rfind("Speaker", 0) == 0 ? 1 : 0) << c.lump.name;
  }
}

// The kinds named beyond pictures, sounds, music, demos and text screens,
// with their counts, and what is wrong with a damaged one.
TEST(ClassifyTest, KnownKindsWithTheirCounts) {
  struct Case {
    Lump lump;
    std::string type, usage;
    int colourTables;
  };
  auto counted = [](int count, size_t size) {
    std::vector<uint8_t> data(size, 0x41);
    for (int i = 0; i < 4 && static_cast<size_t>(i) < size; ++i) data[i] = static_cast<uint8_t>(count >> (8 * i));
    return data;
  };
  auto bank = [](size_t size) {
    std::vector<uint8_t> data(size, 0);
    std::memcpy(data.data(), "#OPL_II#", std::min<size_t>(8, size));
    return data;
  };
  const Case cases[] = {
      // The level lumps before any marker belong to no named map.
      {{"THINGS", Words({0, 0}, 20)}, "Level Data", "", 0},
      {{"LINEDEFS", Words({0, 0}, 28)}, "Level Data", "", 0},
      {{"PLAYPAL", std::vector<uint8_t>(768 * 14, 0x80)}, "Palette (14)", "", 1},
      {{"playpal", std::vector<uint8_t>(768 * 3 + 5, 0x80)}, "Palette (3)", "5 stray bytes", 1},
      {{"PLAYPAL", std::vector<uint8_t>(700, 0x80)}, "Palette (0)", "700 stray bytes", 1},
      {{"COLORMAP", std::vector<uint8_t>(256 * 34, 0x80)}, "Colour map (34)", "", 2},
      {{"COLORMAP", std::vector<uint8_t>(256 * 33 + 255, 0x80)}, "Colour map (33)", "255 stray bytes", 2},
      {{"TEXTURE1", counted(3, 4 + 3 * 4 + 3 * 32)}, "Textures (3)", "", 0},
      // A count that the offsets cannot follow: as many as there is room for.
      {{"TEXTURE2", counted(1000, 4 + 2 * 4)}, "Textures (2)", "damaged", 0},
      {{"TEXTURE2", counted(-1, 40)}, "Textures (0)", "damaged", 0},
      {{"PNAMES", counted(2, 4 + 2 * 8)}, "Patch names (2)", "", 0},
      {{"PNAMES", counted(70000, 4 + 3 * 8 + 7)}, "Patch names (3)", "damaged", 0},
      {{"GENMIDI", bank(8 + 175 * 36 + 175 * 32)}, "Instrument bank", "", 0},
      {{"GENMIDI", bank(8 + 174 * 36)}, "Instrument bank", "cut short", 0},
      {{"GENMIDI", Words({0x7777, 0x7777}, 400)}, "Instrument bank", "no #OPL_II# header", 0},
      {{"MYBANK", bank(8 + 175 * 36)}, "Instrument bank", "", 0},
      // A Hexen-format map: 16-byte linedefs, and BEHAVIOR one of its lumps.
      {{"MAP07", {}}, "Map, 3 lines", "", 0},
      {{"THINGS", Words({0, 0}, 20)}, "Map lump of MAP07", "", 0},
      {{"LINEDEFS", Words({0, 0}, 3 * 16)}, "Map lump of MAP07", "", 0},
      {{"BEHAVIOR", Words({0x4341, 0x53}, 16)}, "Map lump of MAP07", "", 0},
      // A Doom map whose LINEDEFS ends in part of a record.
      {{"E2M2", {}}, "Map, 4 lines", "LINEDEFS damaged", 0},
      {{"LINEDEFS", Words({0, 0}, 4 * 14 + 3)}, "Map lump of E2M2", "", 0},
      {{"BLOCKMAP", Words({0, 0}, 8)}, "Map lump of E2M2", "", 0},
  };
  std::vector<Lump> lumps;
  for (const Case& c : cases) lumps.push_back(c.lump);
  ScratchDir dir;
  dir.Write("DOOM2.WAD", BuildWad(lumps));
  WriteDefaultConfig(dir);
  Driver driver(dir);
  for (size_t i = 1; i < lumps.size(); ++i) driver.Extended(80);
  std::vector<Panel> panels = Panels(driver);
  for (size_t i = 0; i < lumps.size(); ++i) {
    const Case& c = cases[i];
    const Panel& p = panels[2 * i];
    EXPECT_EQ(p.type, Pad(c.type, 28)) << i << " " << c.lump.name;
    EXPECT_EQ(p.usage, Pad(c.usage, 21)) << i << " " << c.lump.name;
    EXPECT_EQ(p.colourTables, c.colourTables) << i << " " << c.lump.name;
    // No viewer or transfer of the Parts' kinds takes them.
    EXPECT_EQ(p.graphicKind + p.soundFlag + p.musicFlag + p.textScreenFlag + p.speakerFlag, 0) << c.lump.name;
  }
}

// Trailing blanks of the type texts erase a longer text drawn before, and a
// resource shorter than its header reads zeros past the end of the file.
TEST(ClassifyTest, ShortLastResourceAndPanelClearing) {
  ScratchDir dir;
  std::vector<uint8_t> wad = BuildWad({{"DEMO1", Bytes({109, 1, 1, 1}, 14 + 4 * 35 * 600)}, {"TINY", {3}}});
  // Move TINY's data to the very end of the file, after the directory.
  Put32(wad, wad.size() - 16, static_cast<uint32_t>(wad.size()));
  wad.push_back(3);
  dir.Write("DOOM2.WAD", wad);
  WriteDefaultConfig(dir);
  Driver driver(dir);
  driver.Extended(80);
  std::vector<Panel> panels = Panels(driver);
  EXPECT_EQ(panels[0].type.substr(0, 12), "Demo LMP v1.");
  EXPECT_EQ(panels.back().type, Pad("Unknown", 28));
  EXPECT_EQ(panels.back().usage, Pad("", 21));
  EXPECT_EQ(panels.back().sizeX, 3);
  EXPECT_EQ(panels.back().sizeY, 0);
}

// Records may claim any 32-bit size: the sums with them must not wrap.
TEST(ClassifyTest, RecordsClaimingTheLargestSizes) {
  struct Case {
    Lump lump;
    int32_t claimed;
    std::string text;  // type and usage cells together
  };
  // The demo time of a claimed size, worked out in 64 bits with C's
  // truncating division.
  auto demoTime = [](int64_t size) {
    int64_t hundredths = static_cast<int64_t>(static_cast<double>((size - 14) / 4) * 100.0 / 35.0);
    int64_t minutes = hundredths / 6000, rest = hundredths % 6000;
    return std::to_string(minutes) + ":" + std::to_string(rest / 100) + "," + std::to_string(rest % 100) + "m";
  };
  const Case cases[] = {
      {{"DSLOW", Words({0, 96}, 8)}, INT32_MIN, "Sound Resource"},
      // Any count up to the claimed size minus the header is a speaker sound's.
      {{"DPHIGH", Words({0, 96}, 8)}, INT32_MAX, "Speaker Sound Resource"},
      {{"DEMOLOW", Bytes({2, 0, 5, 1}, 8)}, INT32_MIN, "Demo LMP v1.4 Skill 3, E0M5, Time: " + demoTime(INT32_MIN)},
      {{"DEMOHIGH", Bytes({2, 0, 5, 1}, 8)}, INT32_MAX, "Demo LMP v1.4 Skill 3, E0M5, Time: " + demoTime(INT32_MAX)},
  };
  std::vector<Lump> lumps;
  for (const Case& c : cases) lumps.push_back(c.lump);
  std::vector<uint8_t> wad = BuildWad(lumps);
  const size_t directory = Get32(wad, 8);
  for (size_t i = 0; i < lumps.size(); ++i) Put32(wad, directory + 16 * i + 4, static_cast<uint32_t>(cases[i].claimed));
  ScratchDir dir;
  dir.Write("DOOM2.WAD", wad);
  WriteDefaultConfig(dir);
  Driver driver(dir);
  for (size_t i = 1; i < lumps.size(); ++i) driver.Extended(80);
  std::vector<Panel> panels = Panels(driver);
  ASSERT_GE(panels.size(), 2 * lumps.size() - 1);
  for (size_t i = 0; i < lumps.size(); ++i) {
    const Panel& p = panels[2 * i];
    EXPECT_EQ((p.type + p.usage).substr(0, cases[i].text.size()), cases[i].text) << cases[i].lump.name;
  }
}

}  // namespace
}  // namespace zeb::testing
