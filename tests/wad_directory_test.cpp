// The directory and PNAMES reader against an independent reader and against
// damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "tests/driver.h"
#include "zeb/app/startup.h"
#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"
#include "zeb/platform/machine.h"

namespace zeb::testing {
namespace {

std::string RunCommand(const std::string& command) {
  // The pipe is closed through pclose when the unique_ptr goes out of scope.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

// Clears the globals and gives the directory 3500 blank slots before reading. ReadPNames = 1 asks
// for PNAMES to be read as well, and quiet suppresses the console line, which the test without
// PNAMES turns back on. A failed open returns from this helper only.
void OpenAndRead(const std::string& path, bool quiet = true) {
  ResetGlobals();
  ResourceDirectory.assign(3500, WadDirEntry{});
  OpenWad = platform::DosFile::Open(path, "rb");
  ASSERT_TRUE(OpenWad);
  ReadPNames = 1;
  QuietLoad = quiet;
  ReadWadDirectory();
}

// Python's struct module reads the same file on its own.
const char* kIndependentReader = R"(
import struct, sys
d = open(sys.argv[1], 'rb').read()
n, off = struct.unpack_from('<ii', d, 4)
ents = [struct.unpack_from('<ii8s', d, off + 16 * i) for i in range(n)]
name = lambda e: e[2].rstrip(b'\0').decode('latin1')
print(n, off)
for e in (ents[0], ents[-1]):
    print(e[0], e[1], name(e))
p = next(e for e in ents if name(e).upper().startswith('PNAMES'))
count = struct.unpack_from('<i', d, p[0])[0]
names = [d[p[0] + 4 + 8 * i: p[0] + 12 + 8 * i].split(b'\0')[0].decode('latin1').upper() for i in range(count)]
print(count)
for k in (0, 500, count - 1):
    idx = max(i for i, e in enumerate(ents) if name(e).upper() == names[k])
    print(k, names[k], idx)
)";

TEST(WadDirectoryTest, AgreesWithAnIndependentReaderOnFreedoom) {
  for (const char* wad : {kFreedoom1, kFreedoom2}) {
    ScratchDir dir;
    std::string script = (dir / "reader.py").string();
    FILE* f = fopen(script.c_str(), "w");
    fputs(kIndependentReader, f);
    fclose(f);
    // The script prints in a fixed order, and the stream is read back in that same order: count
    // and offset, the first and last records, the PNAMES count, then patches 0, 500 and the last,
    // each with the highest index whose name matches.
    std::istringstream expected(RunCommand("/usr/bin/python3 " + script + " " + wad));
    OpenAndRead(wad);
    int32_t count, offset;
    expected >> count >> offset;
    EXPECT_EQ(EntryCount, count);
    EXPECT_EQ(DirectoryOffset, offset);
    for (int index : {0, EntryCount - 1}) {
      int32_t entryOffset, size;
      std::string name;
      expected >> entryOffset >> size >> name;
      EXPECT_EQ(ResourceDirectory[index].offset, entryOffset);
      EXPECT_EQ(ResourceDirectory[index].size, size);
      EXPECT_EQ(std::string(ResourceDirectory[index].name), name);
    }
    int pnames;
    expected >> pnames;
    EXPECT_EQ(PNameCount, pnames);
    for (int k = 0; k < 3; ++k) {
      int patch, index;
      std::string name;
      expected >> patch >> name >> index;
      ASSERT_TRUE(expected) << wad;
      // Compared without regard to case, since the script upper-cases the names.
      EXPECT_STRCASEEQ(PNamesTable[patch].name, name.c_str());
      EXPECT_EQ(PNamesTable[patch].resource, index) << name;
    }
    // Closes the WAD before the next one is opened.
    OpenWad.reset();
  }
}

// Little-endian bytes of v; negatives go through unsigned, so -5 gives FB FF FF FF.
std::vector<uint8_t> Le32(int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}

// A WAD of the given lumps with its directory at the end.
std::vector<uint8_t> MakeWad(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& lumps,
                             int32_t claimedCount = -1) {
  // Only the magic comes first; the count and directory offset follow once the body's size is
  // known. A claimedCount of 0 or more replaces the header's count while the directory still lists
  // every lump.
  std::vector<uint8_t> data = {'P', 'W', 'A', 'D'};
  std::vector<uint8_t> body, directory;
  for (auto& [name, bytes] : lumps) {
    auto offset = Le32(static_cast<int32_t>(12 + body.size()));
    auto size = Le32(static_cast<int32_t>(bytes.size()));
    directory.insert(directory.end(), offset.begin(), offset.end());
    directory.insert(directory.end(), size.begin(), size.end());
    char padded[8] = {};
    // Names of exactly 8 bytes are stored with no NUL.
    std::memcpy(padded, name.data(), std::min<size_t>(8, name.size()));
    directory.insert(directory.end(), padded, padded + 8);
    body.insert(body.end(), bytes.begin(), bytes.end());
  }
  auto count = Le32(claimedCount >= 0 ? claimedCount : static_cast<int32_t>(lumps.size()));
  auto dirOffset = Le32(static_cast<int32_t>(12 + body.size()));
  data.insert(data.end(), count.begin(), count.end());
  data.insert(data.end(), dirOffset.begin(), dirOffset.end());
  data.insert(data.end(), body.begin(), body.end());
  data.insert(data.end(), directory.begin(), directory.end());
  return data;
}

std::vector<uint8_t> PatchNames(const std::vector<std::string>& names, int32_t claimed = -1) {
  // A claimed count of 0 or more replaces the real one, so that the header can promise more names
  // than follow.
  std::vector<uint8_t> bytes = Le32(claimed >= 0 ? claimed : static_cast<int32_t>(names.size()));
  for (auto& name : names) {
    char padded[8] = {};
    std::memcpy(padded, name.data(), std::min<size_t>(8, name.size()));
    bytes.insert(bytes.end(), padded, padded + 8);
  }
  return bytes;
}

TEST(WadDirectoryTest, PatchNamesPointAtTheLastCarrierOrAtNoResource) {
  ScratchDir dir;
  // WALL1 is index 0 and wall1 is index 3. The lump named pnamesxy is still taken for PNAMES, as
  // ReadPNames staying 1 shows.
  dir.Write("t.wad", MakeWad({{"WALL1", {1}},
                              {"pnamesxy", PatchNames({"wall1", "WALL2", "GONE"})},
                              {"WALL2", {2}},
                              {"wall1", {3}}}));
  OpenAndRead((dir / "t.wad").string());
  EXPECT_EQ(ReadPNames, 1);
  ASSERT_EQ(PNameCount, 3);
  EXPECT_STREQ(PNamesTable[0].name, "wall1");
  EXPECT_EQ(PNamesTable[0].resource, 3);  // the later of two carriers
  EXPECT_EQ(PNamesTable[1].resource, 2);
  EXPECT_EQ(PNamesTable[2].resource, kNoResource);
}

// Names compare as DOS compares them: a to z without regard to case, no
// other byte folded, nothing after the first NUL counted.
TEST(WadDirectoryTest, PatchNamesMatchLettersWithoutRegardToCaseOnly) {
  using namespace std::string_literals;
  struct Case {
    std::string patch, lump;
    bool matches;
  };
  // Pairs such as { and [ or ` and @ differ only in bit 20h, as the cases of a letter do, but are
  // not letters, so they do not match. "n\0" matches "N" because nothing after the NUL counts.
  const Case cases[] = {
      {"ab\0xyz"s, "AB\0qq"s, true},         {"abcdefgh", "ABCDEFGH", true}, {"mZ", "Mz", true},
      {"wall{", "WALL[", false},             {"wall`", "WALL@", false},     {"\xe1x", "\xc1X", false},
      {"q\x7f", "Q\x5f", false},             {"~z", "^Z", false},           {"n\0"s, "N", true},
  };
  std::vector<std::pair<std::string, std::vector<uint8_t>>> lumps;
  std::vector<std::string> patches;
  // Lump i carries the name of case i, so a match must resolve to index i. PNAMES comes last, at
  // index 9.
  for (const Case& c : cases) {
    lumps.push_back({c.lump, {1}});
    patches.push_back(c.patch);
  }
  lumps.push_back({"PNAMES", PatchNames(patches)});
  ScratchDir dir;
  dir.Write("t.wad", MakeWad(lumps));
  OpenAndRead((dir / "t.wad").string());
  ASSERT_EQ(PNameCount, std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(PNamesTable[i].resource, cases[i].matches ? static_cast<int>(i) : kNoResource) << i;
}

TEST(WadDirectoryTest, WithoutPnamesTheFlagIsClearedAndNothingIsSaid) {
  ScratchDir dir;
  dir.Write("t.wad", MakeWad({{"THINGS", {1, 2}}}));
  platform::HeadlessPresenter presenter;
  platform::Pc().SetPresenter(&presenter);
  OpenAndRead((dir / "t.wad").string(), false);
  platform::Pc().SetPresenter(nullptr);
  EXPECT_EQ(ReadPNames, 0);
  // Only the reading line appears: no word about the missing PNAMES.
  EXPECT_EQ(presenter.console(), "\360 Reading 1 entries...\n");
}

TEST(WadDirectoryTest, CountsTheFileCannotHoldAreCutToWhatItContains) {
  ScratchDir dir;
  // A header claiming a billion entries over a directory of two.
  dir.Write("huge.wad", MakeWad({{"A", {1}}, {"PNAMES", PatchNames({"A"}, 0x7fff)}}, 1000000000));
  OpenAndRead((dir / "huge.wad").string());
  EXPECT_EQ(EntryCount, 2);
  // 0x7fff names claimed; the resource holds one, and what follows it (the
  // directory) is no name.
  EXPECT_EQ(PNameCount, 1);
  EXPECT_TRUE(LastPNamesReading.damaged);
  EXPECT_EQ(PNamesTable[0].resource, 0);

  // A directory offset past the end, and a negative count.
  std::vector<uint8_t> past = MakeWad({{"A", {1}}});
  auto far = Le32(1 << 30);
  std::copy(far.begin(), far.end(), past.begin() + 8);
  dir.Write("past.wad", past);
  OpenAndRead((dir / "past.wad").string());
  EXPECT_EQ(EntryCount, 0);

  // The count field is overwritten with -5 after building, and the reader takes 0 entries.
  std::vector<uint8_t> negative = MakeWad({{"A", {1}}}, 0);
  auto minus = Le32(-5);
  std::copy(minus.begin(), minus.end(), negative.begin() + 4);
  dir.Write("neg.wad", negative);
  OpenAndRead((dir / "neg.wad").string());
  EXPECT_EQ(EntryCount, 0);
  OpenWad.reset();
}

TEST(WadDirectoryTest, TruncatedFreedoomEndsCleanly) {
  ScratchDir dir;
  std::vector<uint8_t> wad = dir.Read(kFreedoom2);
  // Keep the header and the first half of the directory.
  int32_t offset = wad[8] | wad[9] << 8 | wad[10] << 16 | wad[11] << 24;
  wad.resize(static_cast<size_t>(offset) + 16 * 1000 + 7);
  dir.Write("DOOM2.WAD", wad);
  RunResult run = Driver(dir).Run();
  EXPECT_NE(run.console.find("\360 Reading 3649 entries...\n"), std::string::npos);
  // A header alone.
  dir.Write("DOOM2.WAD", {'I', 'W', 'A', 'D', 0xff, 0xff, 0xff, 0x3f, 12, 0, 0, 0});
  EXPECT_EQ(Driver(dir).Run().status, 0);
  dir.Write("DOOM2.WAD", {'I', 'W'});
  EXPECT_EQ(Driver(dir).Run().status, 0);
}

}  // namespace
}  // namespace zeb::testing
