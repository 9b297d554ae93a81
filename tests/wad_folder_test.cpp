// -x and -build: a WAD taken apart into deutex's folder layout and built
// again, by ZEB alone and crossed with deutex, judged by independent
// readers (tests/tools); a broken folder stops the build with its file and
// line; the progress line shows on a terminal only.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/batch_support.h"
#include "zeb/core/exit_status.h"
#include "zeb/image/png_writer.h"
#include "zeb/image/wad_palette.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

const char* kDeutex = "/usr/games/deutex";

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

ChildLimits VirtualClock() {
  ChildLimits limits;
  limits.environment = {{"ZEB_CLOCK", "virtual"}};
  return limits;
}

int ExitStatus(const ChildRun& run) { return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1; }

// tests/tools/wad_compare.py's lines and exit status.
struct Comparison {
  std::string text;
  int status = -1;
};
Comparison Compare(const std::string& original, const std::string& built) {
  const std::string command = std::string("/usr/bin/python3 ") + ZEB_SOURCE_DIR + "/tests/tools/wad_compare.py '" +
                              original + "' '" + built + "'";
  FILE* pipe = popen(command.c_str(), "r");
  Comparison comparison;
  if (pipe == nullptr) return comparison;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) comparison.text.append(buffer, got);
  const int status = pclose(pipe);
  comparison.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return comparison;
}

// The lines "kind same-bytes same-content differing missing" as a map.
std::map<std::string, std::vector<int>> Counts(const std::string& text) {
  std::map<std::string, std::vector<int>> counts;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind;
    std::vector<int> numbers(4, -1);
    if (words >> kind >> numbers[0] >> numbers[1] >> numbers[2] >> numbers[3]) counts[kind] = numbers;
  }
  return counts;
}

int Total(const std::map<std::string, std::vector<int>>& counts, int column) {
  int total = 0;
  for (const auto& [kind, numbers] : counts) total += numbers[column];
  return total;
}

// Both Freedoom IWADs through -x and -build: every lump comes back with
// its name, size and bytes, in the same order.
TEST(WadFolderTest, FreedoomComesBackLumpForLump) {
  for (const char* iwad : {kFreedoom1, kFreedoom2}) {
    SCOPED_TRACE(iwad);
    ScratchDir dir;
    const ChildRun extract = RunZebProcess(dir, {"-x", iwad, "folder"}, "", VirtualClock());
    ASSERT_EQ(ExitStatus(extract), kExitDone) << extract.output;
    EXPECT_NE(extract.output.find("resources written to folder/wadinfo.txt."), std::string::npos) << extract.output;
    // deutex's layout.
    for (const char* file : {"wadinfo.txt", "textures/texture1.txt", "levels", "sprites", "patches", "flats",
                             "graphics", "sounds", "musics", "lumps"})
      EXPECT_TRUE(fs::exists(dir / "folder" / file)) << file;
    const ChildRun build = RunZebProcess(dir, {"-build", "folder/wadinfo.txt", "BUILT.WAD"}, "", VirtualClock());
    ASSERT_EQ(ExitStatus(build), kExitDone) << build.output;
    const Listing original = ListWad(iwad);
    const Listing built = ListWad((dir / "BUILT.WAD").string());
    ASSERT_TRUE(built.valid);
    EXPECT_EQ(built.kind, "PWAD");
    ASSERT_EQ(built.lumps.size(), original.lumps.size());
    size_t differing = 0;
    for (size_t i = 0; i < original.lumps.size(); ++i)
      if (!(built.lumps[i] == original.lumps[i])) {
        ++differing;
        ADD_FAILURE() << i << ' ' << original.lumps[i].name << " came back as " << built.lumps[i].name << ' '
                      << built.lumps[i].size;
        if (differing > 10) break;
      }
    EXPECT_FALSE(fs::exists(dir / "ZEB.TMP"));
  }
}

// Crossed with deutex on Freedoom 2: deutex's folder built by ZEB, ZEB's
// folder built by deutex. Each gives every resource of the IWAD, pictures
// with the same pixels and offsets, sounds with the same samples and rate,
// everything else with the same bytes. deutex's -x leaves out the four
// 4-byte placeholder sounds, so its folder cannot give them back.
TEST(WadFolderTest, FoldersCrossBuildWithDeutex) {
  ScratchDir dir;
  // Both builders number the patches of a folder without PNAMES by the IWAD's.
  fs::create_symlink(kFreedoom2, dir / "doom2.wad");
  fs::create_directory(dir / "dx");
  ASSERT_EQ(RunQuietly({kDeutex, "-doom2", ".", "-dir", "dx", "-x", "doom2.wad"}, dir.path().string()), 0);
  const ChildRun zebBuild = RunZebProcess(dir, {"-build", "dx/wadinfo.txt", "FROMDX.WAD"}, "", VirtualClock());
  ASSERT_EQ(ExitStatus(zebBuild), kExitDone) << zebBuild.output;

  const ChildRun extract = RunZebProcess(dir, {"-x", "doom2.wad", "zx"}, "", VirtualClock());
  ASSERT_EQ(ExitStatus(extract), kExitDone) << extract.output;
  ASSERT_EQ(RunQuietly({kDeutex, "-doom2", ".", "-dir", "zx", "-build", "zx/wadinfo.txt", "fromzx.wad"},
                       dir.path().string()),
            0);

  struct Case {
    const char* what;
    std::string built;
    std::vector<std::string> missing;
  };
  const Case cases[] = {
      {"deutex -x, zeb -build", (dir / "FROMDX.WAD").string(), {"DSPEDTH", "DSBSPWLK", "DSFLAME", "DSFLAMST"}},
      {"zeb -x, deutex -build", (dir / "fromzx.wad").string(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Comparison comparison = Compare(kFreedoom2, c.built);
    const auto counts = Counts(comparison.text);
    std::string expected;
    for (const std::string& name : c.missing) expected += "differ " + name + " missing\n";
    EXPECT_EQ(comparison.text.substr(comparison.text.find("differ") == std::string::npos
                                         ? comparison.text.size()
                                         : comparison.text.find("differ")),
              expected)
        << comparison.text;
    EXPECT_EQ(Total(counts, 2), 0) << comparison.text;
    EXPECT_EQ(Total(counts, 3), static_cast<int>(c.missing.size()));
    // Every kind is there: the counts per kind, for the record.
    for (const char* kind : {"sprites", "patches", "flats", "graphics", "sounds", "musics", "textures", "lumps"}) {
      ASSERT_TRUE(counts.count(kind)) << kind;
      EXPECT_GT(counts.at(kind)[0] + counts.at(kind)[1], 0) << kind;
    }
    std::cout << c.what << ":\n" << comparison.text;
  }
}

Bytes Png(int width, int height, bool picture) {
  const Palette8 palette = WadPalette();
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 % 240);
  PngPicture png;
  png.width = width;
  png.height = height;
  png.stride = width;
  png.palette = palette.data();
  png.isPicture = picture;
  Bytes bytes;
  EXPECT_TRUE(EncodePng(pixels.data(), png, bytes));
  return bytes;
}

// A small folder that builds (a lump, one patch, a texture of it), with a
// damaged PNG beside it that only the faulty lines name.
void WriteFolder(const ScratchDir& dir, const std::string& wadinfo, const std::string& texture) {
  fs::create_directories(dir / "f" / "patches");
  fs::create_directories(dir / "f" / "textures");
  fs::create_directories(dir / "f" / "lumps");
  dir.Write("f/wadinfo.txt", BytesOf(wadinfo));
  dir.Write("f/textures/texture1.txt", BytesOf(texture));
  dir.Write("f/patches/wall.png", Png(16, 8, true));
  dir.Write("f/patches/bad.png", BytesOf("\x89PNG\r\n\x1a\n but nothing a PNG holds"));
  dir.Write("f/lumps/notes.lmp", BytesOf("notes"));
}

const std::string kGoodWadinfo = "[lumps]\nNOTES\n\n[texture1]\nTEXTURE1\n\n[patches]\nWALL\n";
const std::string kGoodTexture = "WALLTEX 16 8\n*  WALL  0 0\n";

// Each fault stops the build with the file and line it lies in, exit
// status 1, and no WAD: neither the output nor the temporary file.
TEST(WadFolderTest, BrokenFolderStopsTheBuildWithFileAndLine) {
  struct Case {
    const char* what;
    std::string wadinfo, texture;
    std::string message;
  };
  const Case cases[] = {
      {"missing file", kGoodWadinfo + "NOFILE\n", kGoodTexture,
       "f/wadinfo.txt, line 9: no file patches/nofile.png"},
      {"listed twice", kGoodWadinfo + "WALL\n", kGoodTexture,
       "f/wadinfo.txt, line 9: WALL is listed twice (patches/wall.png, first on line 8)"},
      {"named twice", kGoodWadinfo + "OTHER = wall\n", kGoodTexture, "f/wadinfo.txt, line 9: OTHER is listed twice"},
      {"unreadable picture", kGoodWadinfo + "BAD\n", kGoodTexture,
       "f/wadinfo.txt, line 9: patches/bad.png is no PNG that can be read"},
      {"unknown patch", kGoodWadinfo, kGoodTexture + "TWO 8 8\n*  WALL 0 0\n*  NOPATCH 4 0\n",
       "f/textures/texture1.txt, line 5: texture TWO names the unknown patch NOPATCH"},
      {"broken wadinfo line", kGoodWadinfo + "WALL2 12\n", kGoodTexture, "f/wadinfo.txt, line 9: "},
      {"broken texture line", kGoodWadinfo, kGoodTexture + "*  WALL\n", "f/textures/texture1.txt, line 3: "},
      // A name the resource's 8 bytes cannot hold as it is.
      {"NUL in a name", kGoodWadinfo, kGoodTexture + std::string("W1\0\5 64 8\n", 11),
       "f/textures/texture1.txt, line 3: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteFolder(dir, c.wadinfo, c.texture);
    const ChildRun run = RunZebProcess(dir, {"-build", "f/wadinfo.txt", "OUT.WAD"}, "", VirtualClock());
    EXPECT_EQ(ExitStatus(run), kExitFailed) << run.output;
    EXPECT_NE(run.output.find("\xE2\x89\xA1 " + c.message), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Done."), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "OUT.WAD"));
    EXPECT_FALSE(fs::exists(dir / "ZEB.TMP"));
  }
  // The same folder without the fault builds.
  ScratchDir dir;
  WriteFolder(dir, kGoodWadinfo, kGoodTexture);
  const ChildRun run = RunZebProcess(dir, {"-build", "f/wadinfo.txt", "OUT.WAD"}, "", VirtualClock());
  EXPECT_EQ(ExitStatus(run), kExitDone) << run.output;
  const Listing built = ListWad((dir / "OUT.WAD").string());
  std::vector<std::string> names;
  for (const ListedLump& lump : built.lumps) names.push_back(lump.name);
  EXPECT_EQ(names, (std::vector<std::string>{"NOTES", "TEXTURE1", "PNAMES", "PP_START", "WALL", "PP_END"}));
}

// The line counting the resources goes to a terminal, rewritten in place;
// output into a file or a pipe gets only the result.
TEST(WadFolderTest, ProgressLineOnlyOnATerminal) {
  for (const bool terminal : {false, true}) {
    SCOPED_TRACE(terminal);
    ScratchDir dir;
    WriteFolder(dir, kGoodWadinfo, kGoodTexture);
    Driver driver(dir);
    driver.presenter().consoleIsTerminal = terminal;
    const RunResult run = driver.Run({"-build", "f/wadinfo.txt", "OUT.WAD"});
    EXPECT_EQ(run.status, kExitDone) << run.console;
    const bool progress = run.console.find("\r\360 Writing resource 3 of 3\n") != std::string::npos;
    EXPECT_EQ(progress, terminal) << run.console;
    EXPECT_EQ(run.console.find('\r') != std::string::npos, terminal) << run.console;
    EXPECT_NE(run.console.find("\360 Done. 6 resources written to OUT.WAD.\n"), std::string::npos) << run.console;
  }
}

}  // namespace
}  // namespace zeb::testing
