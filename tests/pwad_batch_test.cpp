// Many marked resources into one PWAD: the batch writes the file at once,
// and it must come out byte for byte as storing the resources one at a time
// leaves it (single F4 and F8 presses), in a new or an existing PWAD, with
// writes failing in the middle, for exports and imports alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/batch_support.h"
#include "tests/browser_support.h"
#include "tests/image_support.h"
#include "tests/transfer_support.h"
#include "zeb/core/globals.h"
#include "zeb/transfer/lump_appender.h"
#include "zeb/transfer/pwad_batch_writer.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

enum : uint8_t { kF3 = 61, kF4 = 62, kF8 = 66, kF10 = 68, kHome = 71, kDown = 80 };
const char kErrorWriting[] = "Error writing file!";

// ZEB.CFG: GIF and WAV, "Put marked to ONE PWad" YES.
void WriteConfig(const ScratchDir& dir) { dir.Write("ZEB.CFG", {1, 1, 1, 0, 0, 1, 2, 1, 1, 0, 0}); }

// A key for a message box that may come; the browser ignores it.
constexpr uint8_t kForABox = 1;

// From the top of the list, SPACE on the first count entries that are marked
// and the cursor past the others.
void Mark(Driver& driver, int count, const std::function<bool(int)>& marked) {
  driver.Extended(kHome);
  for (int i = 0; i < count; ++i) {
    if (marked(i))
      driver.Key(' ');
    else
      driver.Extended(kDown);
  }
}

// From the top of the list, keys on each of the first count entries.
void OnEach(Driver& driver, int count, const std::function<void(Driver&, int)>& keys) {
  driver.Extended(kHome);
  for (int i = 0; i < count; ++i) {
    keys(driver, i);
    driver.Extended(kDown);
  }
}

// F4 on one entry alone: the first names the PWAD, the others take it.
void SingleF4(Driver& driver, bool first) {
  driver.Extended(kF4);
  if (first)
    driver.Keys("OUT.WAD\r");
  else
    driver.Key('\r');
  driver.Key(kForABox);
}

bool ShowsText(const platform::Machine& machine, const std::string& text) {
  std::string screen;
  for (int i = 0; i < 2000; ++i) screen += static_cast<char>(machine.textMemory[2 * i]);
  return screen.find(text) != std::string::npos;
}

// A run of the browser that counts the "Error writing file!" boxes it waits
// in and, when checkPwad names a file, checks at every key read that the file
// is either missing or a complete WAD: header, directory and every lump
// inside it.
struct BatchRun {
  int errorBoxes = 0;
  int incompletePwads = 0;

  void Run(const ScratchDir& dir, const std::function<void(Driver&)>& keys, const std::string& checkPwad = "") {
    Driver driver(dir);
    driver.presenter().onKeyRead = [&](platform::Machine& machine) {
      if (ShowsText(machine, kErrorWriting)) ++errorBoxes;
      if (!checkPwad.empty() && fs::exists(dir / checkPwad) && !Complete(dir.Read(checkPwad))) ++incompletePwads;
    };
    keys(driver);
    for (int i = 0; i < 16; ++i) driver.Key(kForABox);
    driver.Run();
  }

  static bool Complete(const Bytes& wad) {
    if (wad.size() < 12) return false;
    const TestWad parsed = ParseWad(wad);
    if (parsed.kind != "PWAD" && parsed.kind != "IWAD") return false;
    if (static_cast<int64_t>(parsed.directoryOffset) + 16 * static_cast<int64_t>(parsed.count) >
        static_cast<int64_t>(wad.size()))
      return false;
    for (const TestRecord& r : parsed.records)
      if (r.offset < 0 || r.size < 0 || static_cast<size_t>(r.offset) + static_cast<size_t>(r.size) > wad.size())
        return false;
    return true;
  }
};

// The open WAD of the export cases: lumps of every size that matters, names
// that come twice, level lumps, and enough data for several pieces.
std::vector<TestLump> ExportLumps() {
  std::vector<TestLump> lumps = {{"ALPHA", Filled(100, 1)},  {"EMPTY", {}},          {"THINGS", Filled(30, 2)},
                                 {"BIG", Filled(70000, 3)},  {"ALPHA", Filled(50, 4)}, {"DUP", Filled(10, 5)},
                                 {"beta", Filled(7, 6)},     {"THINGS", Filled(31, 7)}};
  for (int i = 0; i < 40; ++i) lumps.push_back({"S" + std::to_string(i), Filled(3000 + 17 * i, static_cast<uint8_t>(i))});
  return lumps;
}

struct ExportCase {
  std::string name;
  std::vector<TestLump> pwad;  // empty: no PWAD yet
  bool directoryFirst = false;
  const char* kind = "PWAD";
};

TEST(PwadBatchTest, F4WithMarksWritesWhatSingleF4sWrite) {
  const ExportCase cases[] = {
      {"new PWAD", {}},
      {"PWAD holding some of the names",
       {{"ALPHA", Filled(9, 9)}, {"THINGS", Filled(8, 8)}, {"Beta", Filled(3, 3)}, {"S5", Filled(4, 4)}}},
      // Three records of one name and a small lump of that name: part of the
      // old directory stays behind the new one.
      {"three records of one name", {{"DUP", Filled(1, 1)}, {"DUP", Filled(2, 2)}, {"DUP", Filled(3, 3)}, {"Z", {}}}},
      // Data behind the directory stay; every lump goes behind the end.
      {"directory before the data", {{"S7", Filled(40, 1)}, {"X", Filled(41, 2)}}, true},
      {"an IWAD as output", {{"ALPHA", Filled(5, 5)}}, false, "IWAD"},
  };
  const std::vector<TestLump> lumps = ExportLumps();
  const int count = static_cast<int>(lumps.size());
  auto marked = [](int entry) { return entry != 2; };  // one left out

  for (const ExportCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir batch, single;
    for (const ScratchDir* dir : {&batch, &single}) {
      dir->Write("DOOM2.WAD", BuildWad("IWAD", lumps));
      WriteConfig(*dir);
      if (!c.pwad.empty())
        dir->Write("OUT.WAD", c.directoryFirst ? BuildWadDirectoryFirst(c.kind, c.pwad) : BuildWad(c.kind, c.pwad));
    }
    BatchRun batchRun, singleRun;
    batchRun.Run(batch, [&](Driver& d) {
      Mark(d, count, marked);
      d.Extended(kF4).Keys("OUT.WAD\r");
    });
    singleRun.Run(single, [&](Driver& d) {
      OnEach(d, count, [&](Driver& d, int entry) {
        if (marked(entry)) SingleF4(d, entry == 0);
      });
    });
    const Bytes written = batch.Read("OUT.WAD");
    EXPECT_EQ(written, single.Read("OUT.WAD"));
    EXPECT_TRUE(ListWad((batch / "OUT.WAD").string()).valid);
    EXPECT_EQ(batchRun.errorBoxes, 0);
  }
}

TEST(PwadBatchTest, F4WithMarksFailingInTheMiddleLeavesWhatSingleF4sLeave) {
  // Under a limit of 2000 bytes the third and the fifth lump do not fit,
  // the others do, each judged on the PWAD as the ones before left it.
  const std::vector<TestLump> six = {{"A", Filled(200, 1)}, {"B", Filled(300, 2)},  {"C", Filled(1500, 3)},
                                     {"D", Filled(100, 4)}, {"E", Filled(2000, 5)}, {"F", Filled(50, 6)}};
  // Enough for several pieces, the limit reached in a later one.
  std::vector<TestLump> many;
  for (int i = 0; i < 40; ++i) many.push_back({"M" + std::to_string(i), Filled(3000 + 11 * i, static_cast<uint8_t>(i))});
  const std::vector<TestLump> old = {{"B", Filled(20, 9)}, {"Q", Filled(30, 8)}};
  struct Case {
    std::string name;
    const std::vector<TestLump>& lumps;
    std::vector<TestLump> pwad;
    int64_t limit;
    int errors;
  } cases[] = {
      {"new PWAD", six, {}, 2000, 2},
      {"existing PWAD", six, old, 2000, 2},
      // Nothing fits: the new file is not left behind, the old one is as it was.
      {"new PWAD, nothing fits", six, {}, 60, 6},
      {"existing PWAD, nothing fits", six, old, 130, 6},
      {"limit in a later piece", many, old, 100000, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir batch, single;
    for (const ScratchDir* dir : {&batch, &single}) {
      dir->Write("DOOM2.WAD", BuildWad("IWAD", c.lumps));
      WriteConfig(*dir);
      if (!c.pwad.empty()) dir->Write("OUT.WAD", BuildWad("PWAD", c.pwad));
    }
    const int count = static_cast<int>(c.lumps.size());
    BatchRun batchRun, singleRun;
    {
      FileSizeLimit limit(c.limit);
      batchRun.Run(
          batch,
          [&](Driver& d) {
            Mark(d, count, [](int) { return true; });
            d.Extended(kF4).Keys("OUT.WAD\r");
          },
          "OUT.WAD");
      singleRun.Run(single, [&](Driver& d) { OnEach(d, count, [](Driver& d, int entry) { SingleF4(d, entry == 0); }); });
    }
    ASSERT_EQ(fs::exists(batch / "OUT.WAD"), c.errors < static_cast<int>(c.lumps.size()) || !c.pwad.empty());
    ASSERT_EQ(fs::exists(single / "OUT.WAD"), fs::exists(batch / "OUT.WAD"));
    if (fs::exists(batch / "OUT.WAD")) {
      EXPECT_EQ(batch.Read("OUT.WAD"), single.Read("OUT.WAD"));
    }
    if (c.errors == static_cast<int>(c.lumps.size()) && !c.pwad.empty()) {
      EXPECT_EQ(batch.Read("OUT.WAD"), BuildWad("PWAD", c.pwad));
    }
    EXPECT_EQ(singleRun.errorBoxes, c.errors);
    EXPECT_EQ(batchRun.errorBoxes, c.errors);
    // While the boxes wait for a key, the PWAD is a complete WAD.
    EXPECT_EQ(batchRun.incompletePwads, 0);
  }
}

// The read-ahead of the open WAD: lumps stored in the reverse order of the
// directory, one larger than a piece, one whose record runs past the end of
// the file (which cannot be read and is reported, in its place).
TEST(PwadBatchTest, F4WithMarksReadsLumpsInAnyOrderAndReportsOneThatCannotBeRead) {
  std::vector<TestLump> lumps;
  for (int i = 0; i < 30; ++i) lumps.push_back({"L" + std::to_string(i), Filled(1000 + 97 * i, static_cast<uint8_t>(i))});
  lumps[7].second = Filled(90000, 7);
  Bytes wad = BuildWad("IWAD", lumps);
  const size_t directory = GetU32(wad, 8);
  for (size_t i = 0; i < lumps.size() / 2; ++i)
    std::swap_ranges(wad.begin() + directory + 16 * i, wad.begin() + directory + 16 * i + 16,
                     wad.begin() + directory + 16 * (lumps.size() - 1 - i));
  PutU32(wad, directory + 16 * 12 + 4, 50000000);  // the lump of entry 12 runs past the end
  const char kErrorReading[] = "Error reading file!";
  ScratchDir batch, single;
  for (const ScratchDir* dir : {&batch, &single}) {
    dir->Write("DOOM2.WAD", wad);
    WriteConfig(*dir);
  }
  const int count = static_cast<int>(lumps.size());
  int readErrors[2] = {0, 0};
  for (int run = 0; run < 2; ++run) {
    Driver driver(run == 0 ? batch : single);
    driver.presenter().onKeyRead = [&](platform::Machine& machine) { readErrors[run] += ShowsText(machine, kErrorReading); };
    if (run == 0) {
      Mark(driver, count, [](int) { return true; });
      driver.Extended(kF4).Keys("OUT.WAD\r").Key(kForABox);
    } else {
      OnEach(driver, count, [](Driver& d, int entry) { SingleF4(d, entry == 0); });
    }
    driver.Run();
  }
  EXPECT_EQ(batch.Read("OUT.WAD"), single.Read("OUT.WAD"));
  EXPECT_EQ(ParseWad(batch.Read("OUT.WAD")).count, count - 1);
  EXPECT_EQ(readErrors[0], 1);
  EXPECT_EQ(readErrors[1], 1);
}

TEST(PwadBatchTest, F8WithMarksImportsWhatSingleF8sImport) {
  // Pictures (with their size prompts), a flat and sounds, exported first
  // with one F3 and then imported into one PWAD that holds some of the names.
  // The second sound is larger than the pieces the batch collects, so that
  // its data are written before the last picture's prompts.
  Bytes flat(4096);
  for (size_t i = 0; i < flat.size(); ++i) flat[i] = static_cast<uint8_t>(i * 7);
  const std::vector<TestLump> lumps = {{"PICA", Picture(10, 12, 5, 9)},   {"DSONE", SoundLump(11025, 300)},
                                       {"FLATA", flat},                   {"PICB", Picture(33, 60, 16, 40)},
                                       {"DSTWO", SoundLump(22050, 70000)}, {"PICC", Picture(64, 80, -3, -4)}};
  const std::vector<bool> picture = {true, false, false, true, false, true};
  const std::vector<TestLump> pwad = {{"DSONE", Filled(20, 1)}, {"PICC", Filled(30, 2)}, {"OTHER", Filled(5, 3)}};
  const int count = static_cast<int>(lumps.size());
  auto all = [](int) { return true; };

  ScratchDir batch, single;
  for (const ScratchDir* dir : {&batch, &single}) {
    dir->Write("DOOM2.WAD", BuildWad("IWAD", lumps));
    WriteConfig(*dir);
    dir->Write("OUT.WAD", BuildWad("PWAD", pwad));
  }
  BatchRun batchRun, singleRun;
  batchRun.Run(
      batch,
      [&](Driver& d) {
        Mark(d, count, all);
        d.Extended(kF3);
        d.Extended(kF8).Keys("OUT.WAD\r");
        // Size X and Size Y of each picture, also in a batch.
        for (int entry = 0; entry < count; ++entry)
          if (picture[entry]) d.Keys("\r\r");
      },
      "OUT.WAD");
  singleRun.Run(single, [&](Driver& d) {
    Mark(d, count, all);
    d.Extended(kF3).Extended(kF10);
    OnEach(d, count, [&](Driver& d, int entry) {
      d.Extended(kF8).Key('\r');  // Infile
      if (entry == 0)
        d.Keys("OUT.WAD\r");
      else
        d.Key('\r');
      if (picture[entry]) d.Keys("\r\r\r\r");  // sizes and offsets
      d.Key(kForABox);
    });
  });
  const Bytes written = batch.Read("OUT.WAD");
  EXPECT_EQ(written, single.Read("OUT.WAD"));
  EXPECT_EQ(ParseWad(written).count, 7);
  EXPECT_EQ(batchRun.errorBoxes, 0);
  // Each size prompt finds the PWAD complete on disk.
  EXPECT_EQ(batchRun.incompletePwads, 0);
}

// Under a file-size limit the two sounds do not fit into the PWAD, the
// pictures do. The batch learns of the sounds' failures when it writes
// before the next picture's prompts, and tells them there, where single F8
// presses tell them too. ESC is the key for each box: anywhere else it
// would cancel a prompt or leave the browser.
TEST(PwadBatchTest, F8WithMarksFailingInTheMiddleLeavesWhatSingleF8sLeave) {
  const std::vector<TestLump> lumps = {{"PICA", Picture(4, 4, 1, 2)},
                                       {"DSMID", SoundLump(11025, 1000)},
                                       {"PICB", Picture(4, 4, 3, 4)},
                                       {"DSTWO", SoundLump(11025, 600)},
                                       {"PICC", Picture(4, 4, 5, 6)}};
  const Bytes pwad = BuildWad("PWAD", {{"OLD", Filled(20000, 1)}});
  const int count = static_cast<int>(lumps.size());
  ScratchDir batch, single;
  for (const ScratchDir* dir : {&batch, &single}) {
    dir->Write("DOOM2.WAD", BuildWad("IWAD", lumps));
    WriteConfig(*dir);
    dir->Write("OUT.WAD", pwad);
    Driver driver(*dir);
    Mark(driver, count, [](int) { return true; });
    driver.Extended(kF3);
    driver.Run();
  }
  BatchRun batchRun, singleRun;
  {
    FileSizeLimit limit(static_cast<int64_t>(pwad.size()) + 400);
    batchRun.Run(
        batch,
        [&](Driver& d) {
          Mark(d, count, [](int) { return true; });
          d.Extended(kF8).Keys("OUT.WAD\r");
          d.Keys("\r\r");              // PICA
          d.Key(27).Keys("\r\r");      // DSMID's box, then PICB
          d.Key(27).Keys("\r\r");      // DSTWO's box, then PICC
        },
        "OUT.WAD");
    singleRun.Run(single, [&](Driver& d) {
      OnEach(d, count, [&](Driver& d, int entry) {
        d.Extended(kF8).Key('\r');
        if (entry == 0)
          d.Keys("OUT.WAD\r");
        else
          d.Key('\r');
        if (entry % 2 == 0)
          d.Keys("\r\r\r\r");
        else
          d.Key(27);  // the sound's box
      });
    });
  }
  const Bytes written = batch.Read("OUT.WAD");
  EXPECT_EQ(written, single.Read("OUT.WAD"));
  EXPECT_EQ(ParseWad(written).count, 4);  // OLD and the three pictures
  EXPECT_EQ(singleRun.errorBoxes, 2);
  EXPECT_EQ(batchRun.errorBoxes, 2);
  EXPECT_EQ(batchRun.incompletePwads, 0);
}

// A map's marker and its lumps, each of its own bytes; big makes one lump
// larger than the pieces the batch collects.
std::vector<TestLump> MapLumps(const std::string& marker, uint8_t seed, bool hexen = false, bool big = false) {
  std::vector<TestLump> lumps = {{marker, {}}};
  const char* const names[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",    "SSECTORS",
                               "NODES",  "SECTORS",  "REJECT",   "BLOCKMAP", "BEHAVIOR"};
  for (int i = 0; i < (hexen ? 11 : 10); ++i)
    lumps.push_back({names[i], Filled(big && i == 2 ? 70000 : 40 + 13 * i + seed, static_cast<uint8_t>(seed + i))});
  return lumps;
}

std::vector<TestLump> Concatenated(std::initializer_list<std::vector<TestLump>> parts) {
  std::vector<TestLump> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Marked maps' markers take their whole levels into the PWAD: F4 and F8
// (from level WADs) over the marks write what single presses on each write,
// the PWAD's own older level of a name replaced whole, also when writes fail
// on the way. A lump of a map that is marked itself goes once more, as it
// does alone.
TEST(PwadBatchTest, MarkedMapsGoIntoOnePwadAsSinglePressesPutThem) {
  const std::vector<TestLump> lumps = Concatenated({{{"ALPHA", Filled(30, 1)}},
                                                    MapLumps("MAP01", 10),
                                                    {{"BETA", Filled(20, 2)}},
                                                    MapLumps("MAP02", 20, true),
                                                    MapLumps("E1M1", 30, false, true),
                                                    MapLumps("MAP03", 40)});
  const int count = static_cast<int>(lumps.size());
  // The markers, BETA and MAP02's THINGS.
  auto marked = [&](int entry) {
    const std::string& name = lumps[static_cast<size_t>(entry)].first;
    return name.rfind("MAP", 0) == 0 || name == "E1M1" || name == "BETA" || entry == 14;
  };
  const std::vector<std::pair<std::string, std::vector<TestLump>>> levelWads = {
      {"MAP01.WAD", MapLumps("MAP01", 50, true)},
      {"MAP02.WAD", Concatenated({MapLumps("MAP09", 60), MapLumps("MAP02", 70)})},
      {"E1M1.WAD", MapLumps("OTHER", 80, false, true)},
      {"MAP03.WAD", MapLumps("MAP03", 90)}};
  const std::vector<TestLump> old =
      Concatenated({{{"KEEP", Filled(10, 3)}}, MapLumps("MAP02", 100), {{"BETA", Filled(5, 4)}}});
  struct Case {
    std::string name;
    int key;
    bool existing;
    int64_t limit;  // on the PWAD's size; 0 for none
    int errors;
  } cases[] = {
      {"F4 into a new PWAD", kF4, false, 0, 0},
      {"F4 into a PWAD holding MAP02", kF4, true, 0, 0},
      // E1M1's big lump does not fit; the levels before it and after do.
      {"F4 with E1M1 too large", kF4, true, 40000, 1},
      // What was collected before E1M1 does not fit as a whole: it is stored
      // again group by group, MAP01, BETA and MAP02's level (in place of the
      // PWAD's own) fit, MAP02's THINGS does not, nor does anything after.
      {"F4 with the collected lumps too large", kF4, true, 4930, 3},
      {"F8 into a PWAD holding MAP02", kF8, true, 0, 0},
      {"F8 with E1M1 too large", kF8, false, 40000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir batch, single;
    for (const ScratchDir* dir : {&batch, &single}) {
      dir->Write("DOOM2.WAD", BuildWad("IWAD", lumps));
      WriteConfig(*dir);
      for (const auto& [file, level] : levelWads) dir->Write(file, BuildWad("PWAD", level));
      if (c.existing) dir->Write("OUT.WAD", BuildWad("PWAD", old));
    }
    // F8 proposes the level WAD of the marker's name as the Infile; on BETA
    // and MAP02's THINGS it says it cannot import them.
    const bool f8 = c.key == kF8;
    BatchRun batchRun, singleRun;
    {
      std::unique_ptr<FileSizeLimit> limit;
      if (c.limit > 0) limit = std::make_unique<FileSizeLimit>(c.limit);
      batchRun.Run(
          batch,
          [&](Driver& d) {
            Mark(d, count, marked);
            d.Extended(static_cast<uint8_t>(c.key)).Keys("OUT.WAD\r");
          },
          "OUT.WAD");
      singleRun.Run(single, [&](Driver& d) {
        bool first = true;
        OnEach(d, count, [&](Driver& d, int entry) {
          if (!marked(entry)) return;
          d.Extended(static_cast<uint8_t>(c.key));
          if (f8 && (entry == 12 || entry == 14)) {
            d.Key(kForABox);
            return;
          }
          if (f8) d.Key('\r');  // Infile
          if (first)
            d.Keys("OUT.WAD\r");
          else
            d.Key('\r');
          first = false;
          d.Key(kForABox);
        });
      });
    }
    ASSERT_TRUE(fs::exists(batch / "OUT.WAD"));
    const Bytes written = batch.Read("OUT.WAD");
    EXPECT_EQ(written, single.Read("OUT.WAD"));
    EXPECT_TRUE(ListWad((batch / "OUT.WAD").string()).valid);
    EXPECT_EQ(batchRun.errorBoxes, c.errors);
    EXPECT_EQ(singleRun.errorBoxes, c.errors);
    EXPECT_EQ(batchRun.incompletePwads, 0);
  }
}

StoreResult PutLump(const char* pwad, const TestLump& lump, bool single) {
  char name[8] = {};
  lump.first.copy(name, 8);
  const LumpSource source = LumpSource::Memory(lump.second.data(), lump.second.size());
  return single ? PutOneLumpIntoPwad(pwad, name, source) : PutLumpIntoPwad(pwad, name, source);
}

// Inside a batch the lumps are collected: the PWAD on disk changes when the
// batch settles (before the user is asked something) or ends, also when
// the program ends inside it (out of memory) and End is never called.
TEST(PwadBatchTest, CollectedLumpsReachThePwadWhenTheBatchSettlesOrEnds) {
  const Bytes old = BuildWad("PWAD", {{"TWO", Filled(10, 1)}, {"KEEP", Filled(20, 2)}});
  const std::vector<TestLump> first = {{"ONE", Filled(300, 3)}, {"TWO", Filled(700, 4)}};
  const std::vector<TestLump> then = {{"BIG", Filled(70000, 5)}, {"THREE", Filled(5, 6)}};
  for (bool ended : {true, false}) {
    SCOPED_TRACE(ended ? "End" : "left without End");
    ScratchDir dir;
    InDirectory here(dir);
    dir.Write("OUT.WAD", old);
    dir.Write("REF.WAD", old);
    {
      PwadBatch batch(nullptr);  // none of its writes fails
      for (const TestLump& lump : first) ASSERT_EQ(PutLump("OUT.WAD", lump, false), StoreResult::kDone);
      EXPECT_EQ(dir.Read("OUT.WAD"), old);
      for (const TestLump& lump : first) ASSERT_EQ(PutLump("REF.WAD", lump, true), StoreResult::kDone);
      SettlePwadBatch();
      EXPECT_EQ(dir.Read("OUT.WAD"), dir.Read("REF.WAD"));
      for (const TestLump& lump : then) {
        ASSERT_EQ(PutLump("OUT.WAD", lump, false), StoreResult::kDone);
        ASSERT_EQ(PutLump("REF.WAD", lump, true), StoreResult::kDone);
      }
      if (ended) batch.End();
    }
    EXPECT_EQ(dir.Read("OUT.WAD"), dir.Read("REF.WAD"));
  }
}

TEST(PwadBatchTest, EveryFreedoomSpriteGoesIntoOnePwadAsOneAtATime) {
  constexpr int kSprites = 1461;
  ScratchDir dir;
  dir.Copy(kFreedoom2, "DOOM2.WAD");
  WriteConfig(dir);
  const Bytes existing =
      BuildWad("PWAD", {{"S_START", {}}, {"TROOA1", Filled(100, 1)}, {"THINGS", Filled(10, 2)}, {"POSSA1", {}}});
  dir.Write("OLD.WAD", existing);
  dir.Write("REFOLD.WAD", existing);
  {
    Driver driver(dir);
    driver.Keys("s_start").Extended(kDown).Keys(std::string(kSprites, ' '));
    driver.Extended(kF4).Keys("NEW.WAD\r");
    driver.Extended(kF4).Keys("OLD.WAD\r");
    driver.Run();
  }
  // The same lumps one at a time, straight through the single path.
  LoadWad(kFreedoom2);
  InDirectory here(dir);
  const int first = FindLump("S_START") + 1;
  for (int i = first; i < first + kSprites; ++i) {
    const Bytes data = LumpBytes(i);
    for (const char* pwad : {"REFNEW.WAD", "REFOLD.WAD"})
      ASSERT_EQ(PutOneLumpIntoPwad(pwad, ResourceDirectory[i].name, LumpSource::Memory(data.data(), data.size())),
                StoreResult::kDone);
  }
  EXPECT_EQ(dir.Read("NEW.WAD"), dir.Read("REFNEW.WAD"));
  EXPECT_EQ(dir.Read("OLD.WAD"), dir.Read("REFOLD.WAD"));
  // And an outside reader finds every sprite's data in it.
  const Listing listing = ListWad((dir / "NEW.WAD").string());
  EXPECT_TRUE(listing.valid);
  EXPECT_EQ(listing.count, kSprites);
}

}  // namespace
}  // namespace zeb::testing
