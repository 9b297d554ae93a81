// Music out with F3 (MIDI, or MUS under a ".MUS" name) and back in with F7,
// F8 and F9, driven as a user drives them; MIDI files are written and read
// by an independent library (mido).
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/batch_support.h"
#include "tests/browser_support.h"
#include "tests/music_support.h"
#include "zeb/music/midi_to_mus.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

enum : uint8_t { kF3 = 61, kF7 = 65, kF8 = 66, kF9 = 67, kDown = 80 };

// A short score: an instrument, two notes, a release, the end.
const Bytes kScore = {0x40, 0, 79, 0x10, 60 | 0x80, 90, 0x91, 64 | 0x80, 70, 35, 0x00, 60, 0x81, 64, 70, 0xE0};

Bytes FreedoomLump(const char* wad, const std::string& name) {
  for (Lump& lump : ReadLumps(wad, name))
    if (lump.name == name) return lump.data;
  return {};
}

Bytes AsMus(const Bytes& midi) {
  Bytes resource;
  EXPECT_EQ(ConvertMidiToMusResource(midi.data(), midi.size(), resource), MidiToMusResult::kDone);
  return resource;
}

// A MIDI file of the kind given, written by mido into the folder.
Bytes WriteMidi(const ScratchDir& dir, const std::string& kind, const std::string& name) {
  RunMidiTool("write " + kind + " '" + (dir / name).string() + "'");
  return dir.Read(name);
}

bool Shows(const ScreenRecorder& recorder, const std::string& text) {
  for (const Screen& s : recorder.shots)
    for (int row = 0; row < 25; ++row)
      if (Text(s, 0, row, 80).find(text) != std::string::npos) return true;
  return false;
}

class MusicTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteDefaultConfig(dir_);
    midiLump_ = FreedoomLump(kFreedoom1, "D_INTROA");
    ASSERT_FALSE(midiLump_.empty());
    dir_.Write("DOOM2.WAD", BuildWad({{"D_MUS", MusResource(kScore)}, {"D_MIDI", midiLump_}}, "IWAD"));
  }
  ScratchDir dir_;
  Bytes midiLump_;
};

TEST_F(MusicTransfer, F3WritesMidiAndUnderAMusNameMus) {
  Driver driver(dir_);
  ScreenRecorder recorder(driver);
  driver.Extended(kF3).Key(13);                       // D_MUS.MID proposed
  driver.Extended(kF3).Keys("same.mus\r");            // the MUS resource as it is
  driver.Extended(kDown).Extended(kF3).Key(13);       // D_MIDI.MID
  driver.Extended(kF3).Keys("made.mus\r");            // the MIDI resource made MUS
  driver.Run();
  EXPECT_TRUE(Shows(recorder, "Export MID/MUS"));
  EXPECT_TRUE(Shows(recorder, "D_MUS.MID"));
  EXPECT_EQ(dir_.Read("same.mus"), MusResource(kScore));
  EXPECT_EQ(dir_.Read("D_MIDI.MID"), midiLump_);
  EXPECT_EQ(dir_.Read("made.mus"), AsMus(midiLump_));
  // mido reads the notes the score plays, at its times.
  const std::string path = (dir_ / "D_MUS.MID").string();
  const auto read = MidiNotes({path});
  ASSERT_EQ(read.count(path), 1u);
  const std::vector<NoteEvent>& got = read.at(path);
  const std::vector<NoteEvent> expected = ScoreNotes(kScore);
  ASSERT_EQ(got.size(), 4u);
  ASSERT_EQ(expected.size(), 4u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].seconds, expected[i].seconds, 1e-6) << i;
    EXPECT_EQ(std::tie(got[i].channel, got[i].note, got[i].velocity),
              std::tie(expected[i].channel, expected[i].note, expected[i].velocity))
        << i;
  }
}

TEST_F(MusicTransfer, F3OverMarkedMusicWritesAMidiFileEach) {
  Driver driver(dir_);
  driver.Keys("  ").Extended(kF3);
  driver.Run();
  EXPECT_EQ(dir_.Read("D_MIDI.MID"), midiLump_);
  const Bytes midi = dir_.Read("D_MUS.MID");
  ASSERT_GE(midi.size(), 14u);
  EXPECT_EQ(Bytes(midi.begin(), midi.begin() + 4), (Bytes{'M', 'T', 'h', 'd'}));
}

TEST_F(MusicTransfer, ADamagedMusResourceIsNotExported) {
  Bytes outside = MusResource(kScore);
  outside[6] = 0xF0;  // the score would start past the end
  // A note whose delay runs off the score: not one event can be read whole.
  const Bytes runaway = MusResource({0x90, 0xBC, 0x64, 0xFF, 0xFF});
  for (const Bytes& damaged : {outside, runaway}) {
    dir_.Write("DOOM2.WAD", BuildWad({{"D_BAD", damaged}}, "IWAD"));
    Driver driver(dir_);
    ScreenRecorder recorder(driver);
    driver.Extended(kF3).Key(13).Key(13);
    driver.Run();
    EXPECT_TRUE(Shows(recorder, "Error writing/opening MUS-data."));
    EXPECT_FALSE(fs::exists(dir_ / "D_BAD.MID"));
  }
}

TEST_F(MusicTransfer, AnImportTakesTheFormatOfTheResourceItReplaces) {
  const Bytes running = FreedoomLump(kFreedoom2, "D_RUNNIN");
  dir_.Write("DOOM2.WAD", BuildWad({{"D_MUS", MusResource(kScore)}, {"D_RUNNIN", running}, {"D_OTHER", MusResource(kScore)}}, "IWAD"));
  const Bytes piece = WriteMidi(dir_, "piece", "piece.mid");
  Bytes tune = MusResource({0x10, 70 | 0x80, 100, 10, 0x00, 70, 0xE0});
  dir_.Write("tune.mus", tune);
  Driver driver(dir_);
  driver.Extended(kF7).Keys("piece.mid\r");                    // MIDI into MUS: converted
  driver.Extended(kDown).Extended(kF7).Keys("piece.mid\r");    // MIDI into MIDI: as it is
  driver.Extended(kDown).Extended(kF7).Keys("tune.mus\r");     // MUS into MUS: as it is
  driver.Run();
  EXPECT_EQ(FreedoomLump((dir_ / "DOOM2.WAD").c_str(), "D_MUS"), AsMus(piece));
  EXPECT_EQ(FreedoomLump((dir_ / "DOOM2.WAD").c_str(), "D_RUNNIN"), piece);
  EXPECT_EQ(FreedoomLump((dir_ / "DOOM2.WAD").c_str(), "D_OTHER"), tune);
  const Listing listing = ListWad((dir_ / "DOOM2.WAD").string());
  EXPECT_TRUE(listing.valid);
  EXPECT_EQ(listing.kind, "IWAD");
  EXPECT_EQ(listing.count, 3);

  // A MUS file into freedoom2's MIDI resource is stored as MUS.
  Driver again(dir_);
  again.Extended(kDown).Extended(kF7).Keys("tune.mus\r");
  again.Run();
  EXPECT_EQ(FreedoomLump((dir_ / "DOOM2.WAD").c_str(), "D_RUNNIN"), tune);
}

TEST_F(MusicTransfer, F8AndF9StoreTheConvertedMusicInAPwadAndARawFile) {
  const Bytes piece = WriteMidi(dir_, "piece", "piece.mid");
  Driver driver(dir_);
  ScreenRecorder recorder(driver);
  driver.Extended(kF8).Keys("piece.mid\r").Keys("out.wad\r");
  driver.Extended(kF9).Keys("piece.mid\r").Key(13);  // D_MUS.RAW proposed
  driver.Run();
  EXPECT_TRUE(Shows(recorder, "MID/MUS > PWAD"));
  EXPECT_TRUE(Shows(recorder, "MID/MUS > RAW"));
  const Listing listing = ListWad((dir_ / "out.wad").string());
  EXPECT_TRUE(listing.valid);
  EXPECT_EQ(listing.kind, "PWAD");
  ASSERT_EQ(listing.count, 1);
  EXPECT_EQ(FreedoomLump((dir_ / "out.wad").c_str(), "D_MUS"), AsMus(piece));
  EXPECT_EQ(dir_.Read("D_MUS.RAW"), AsMus(piece));
  // The open IWAD is as it was.
  EXPECT_EQ(FreedoomLump((dir_ / "DOOM2.WAD").c_str(), "D_MUS"), MusResource(kScore));
}

TEST_F(MusicTransfer, MidiThatMusCannotHoldIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* kind;
    const char* message;
    Bytes file;  // for a kind mido does not write
  };
  // A MIDI file whose only track breaks off in its first event.
  const Bytes cut = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 3, 0x00, 0x90, 60};
  const Case cases[] = {{"format2", "Can't use MIDI format 2 (patterns)!", {}},
                        {"ports", "MIDI has more than 15 melodic channels!", {}},
                        {"long", "MIDI too long: MUS holds a 64k score!", {}},
                        {"none", "Error reading file!", Bytes(100, 'x')},
                        {"cut", "Error reading file!", cut}};
  const Bytes before = dir_.Read("DOOM2.WAD");
  for (const Case& c : cases) {
    const std::string name = std::string(c.kind) + ".mid";
    if (c.file.empty())
      WriteMidi(dir_, c.kind, name);
    else
      dir_.Write(name, c.file);
    Driver driver(dir_);
    ScreenRecorder recorder(driver);
    driver.Extended(kF7).Keys(name + "\r").Key(13);
    driver.Extended(kF9).Keys(name + "\r").Keys("out.raw\r").Key(13);
    driver.Run();
    EXPECT_TRUE(Shows(recorder, c.message)) << c.kind;
    EXPECT_EQ(dir_.Read("DOOM2.WAD"), before) << c.kind;
    EXPECT_FALSE(fs::exists(dir_ / "ZEB.TMP")) << c.kind;
    EXPECT_FALSE(fs::exists(dir_ / "out.raw")) << c.kind;
  }
}

}  // namespace
}  // namespace zeb::testing
