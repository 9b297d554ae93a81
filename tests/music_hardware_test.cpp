// The chip driver against the emulated cards: detection, BLASTER, and the
// register writes of reset and shutdown as the chip receives them.
#include <gtest/gtest.h>

#include "tests/audio_support.h"
#include "zeb/music/opl_driver.h"
#include "zeb/platform/opl_device.h"
#include "zeb/platform/pc_hardware.h"
#include "zeb/platform/pc_io.h"

namespace zeb {
namespace {

using platform::Hardware;
using platform::OplDevice;
using Log = std::vector<std::pair<uint16_t, uint8_t>>;

struct Machine {
  Machine(const char* card, const char* blaster) : cardSetting("ZEB_SOUND_CARD", card), blasterSetting("BLASTER", blaster) {
    platform::PowerOn();
    ResetOplDriver();
  }
  ~Machine() { platform::PowerOff(); }
  testing::ScopedEnvironment cardSetting;
  testing::ScopedEnvironment blasterSetting;
};

TEST(MusicHardware, DetectionFindsTheChipsOfEachCard) {
  struct Case {
    const char* card;
    const char* blaster;
    int result;
    uint16_t blasterPort;
  };
  const Case cases[] = {
      {"sb16", nullptr, 1, 0x220},           // no BLASTER: OPL3 at 220h
      {nullptr, nullptr, 1, 0x220},          // the default card is the same
      {"sb16", "A240 I5 D1 T4", 1, 0x240},   // the base port from BLASTER
      {"sb16", "a240 I5 D1 T4", 1, 0x220},   // lower case is no base port
      {"sb16", "I5 D1 T4", 1, 0x220},        // nor is a missing one
      {"sbpro", nullptr, 0, 0x220},          // base + 2 answers: two OPL2s
      {"sbpro", "A240 I7 D1 T3", 0, 0x240},
      {"adlib", nullptr, 0, 0x220},          // no mixer, no chip at the base
      {"adlib", "A240", 0, 0x240},
      {"none", nullptr, -1, 0x220},          // nothing at 388h
      {"none", "A240", -1, 0x240},
  };
  for (const Case& c : cases) {
    Machine machine(c.card, c.blaster);
    EXPECT_EQ(DetectMusicHardware(), c.result) << (c.card ? c.card : "default") << " " << (c.blaster ? c.blaster : "");
    EXPECT_EQ(BlasterPort, c.blasterPort) << (c.card ? c.card : "default") << " " << (c.blaster ? c.blaster : "");
    // Detection leaves the driver's selection alone.
    EXPECT_EQ(OplBasePort, 0x388);
    EXPECT_EQ(Opl3Mode, 0);
  }
}

TEST(MusicHardware, EachDetectionAnswersWhereItsDeviceIs) {
  {
    Machine machine("sb16", nullptr);
    EXPECT_EQ(DetectOpl(0x388), 1);
    EXPECT_EQ(DetectOpl(0x220), 1);
    EXPECT_EQ(DetectOpl(0x222), 0);
    EXPECT_EQ(DetectOpl(0x240), 0);
    EXPECT_EQ(DetectMixer(0x220), 1);
    EXPECT_EQ(DetectMixer(0x240), 0);
    EXPECT_EQ(DetectOpl3(0x220), 1);
  }
  {
    Machine machine("sbpro", nullptr);
    EXPECT_EQ(DetectOpl(0x220), 1);
    EXPECT_EQ(DetectOpl(0x222), 1);
    EXPECT_EQ(DetectMixer(0x220), 1);
    EXPECT_EQ(DetectOpl3(0x220), 0);
  }
  {
    Machine machine("adlib", nullptr);
    EXPECT_EQ(DetectOpl(0x388), 1);
    EXPECT_EQ(DetectMixer(0x220), 0);
  }
}

TEST(MusicHardware, TheMixerEchoesAndIsLeftAsFound) {
  Machine machine("sb16", nullptr);
  platform::OutPort(0x224, 0x26);
  platform::OutPort(0x225, 0x5A);
  ASSERT_EQ(DetectMixer(0x220), 1);
  platform::OutPort(0x224, 0x26);
  EXPECT_EQ(platform::InPort(0x225), 0x5A);
}

TEST(MusicHardware, ReadBlasterStoresOnlyWhereAPlaceIsGiven) {
  struct Case {
    const char* blaster;
    int result;
    uint16_t port;
    int irq, dma, type;
  };
  const Case cases[] = {
      {nullptr, 0, 1, 2, 3, 4},
      {"A240 I5 D1 T4", 1, 0x240, 5, 1, 4},
      {"T6 D0x3 I010 A2a0", 1, 0x2A0, 8, 3, 6},  // C notation: hex and octal
      {"a240 i5 d1 t4", 1, 1, 2, 3, 4},           // only upper case counts
      {"H5 P330 A220", 1, 0x220, 2, 3, 4},        // other letters are skipped
      {"A", 1, 1, 2, 3, 4},                       // a letter without a number
  };
  for (const Case& c : cases) {
    testing::ScopedEnvironment blaster("BLASTER", c.blaster);
    uint16_t port = 1;
    int irq = 2, dma = 3, type = 4;
    EXPECT_EQ(ReadBlaster(&port, &irq, &dma, &type), c.result) << (c.blaster ? c.blaster : "unset");
    EXPECT_EQ(port, c.port) << (c.blaster ? c.blaster : "unset");
    EXPECT_EQ(irq, c.irq) << (c.blaster ? c.blaster : "unset");
    EXPECT_EQ(dma, c.dma) << (c.blaster ? c.blaster : "unset");
    EXPECT_EQ(type, c.type) << (c.blaster ? c.blaster : "unset");
    EXPECT_EQ(ReadBlaster(nullptr, nullptr, nullptr, nullptr), c.result);
  }
}

// The registers of reset and shutdown, written out independently: operator
// offsets 0,1,2,8,9,10,16,17,18 with the carrier 3 above; bank 2 at 100h.
Log ExpectedSilence(int voices) {
  Log log;
  const int offsets[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
  for (int v = 0; v < voices; ++v) {
    const uint16_t bank = v < 9 ? 0 : 0x100;
    log.emplace_back(bank + 0x40 + offsets[v % 9], 0x3F);
    log.emplace_back(bank + 0x43 + offsets[v % 9], 0x3F);
    log.emplace_back(bank + 0xB0 + v % 9, 0x00);
  }
  return log;
}

TEST(MusicHardware, InitAndShutdownWriteTheRegistersInOrder) {
  for (int opl3 : {0, 1}) {
    Machine machine(opl3 ? "sb16" : "adlib", nullptr);
    platform::OplChip& chip = Hardware().card->Find<OplDevice>()->chip(0);
    chip.StartLog();
    OplInit(opl3 ? 0x220 : 0x388, opl3);
    Log expected;
    if (opl3) expected = {{0x105, 0x01}, {0x104, 0x00}};
    expected.insert(expected.end(), {{0x01, 0x20}, {0x08, 0x40}, {0xBD, 0x00}});
    const Log silence = ExpectedSilence(opl3 ? 18 : 9);
    expected.insert(expected.end(), silence.begin(), silence.end());
    EXPECT_EQ(chip.TakeLog(), expected) << "OPL3 mode " << opl3;
    EXPECT_EQ(OplVoiceCount, opl3 ? 18 : 9);

    chip.StartLog();
    OplShutdown();
    expected = silence;
    if (opl3) expected.insert(expected.end(), {{0x105, 0x00}, {0x104, 0x00}});
    expected.insert(expected.end(), {{0x01, 0x20}, {0x08, 0x00}, {0xBD, 0x00}});
    EXPECT_EQ(chip.TakeLog(), expected) << "OPL3 mode " << opl3;
  }
}

TEST(MusicHardware, VoiceWritesFollowTheRecord) {
  Machine machine("sb16", nullptr);
  OplInit(0x220, 1);
  platform::OplChip& chip = Hardware().card->Find<OplDevice>()->chip(0);
  const OplVoiceRecord record = {{0x21, 0xF2, 0x13, 0x01, 0x40, 0x10, 0x0E, 0x31, 0xF4, 0x25, 0x02, 0x80, 0x05, 0, 0xF4, 0xFF}};
  chip.StartLog();
  OplLoadVoice(13, record);  // bank 2, voice 4: operators 109h/10Ch, channel 104h
  OplSetVolume(13, record, 127);
  OplSetPan(13, record, -40);
  OplSetPan(13, record, 37);
  OplSetPan(13, record, 0);
  OplSetFrequency(13, 1023, 255, 0);  // the top notes key the voice on whatever is asked
  const Log expected = {
      {0x149, 0x3F}, {0x14C, 0x3F}, {0x129, 0x21}, {0x12C, 0x31}, {0x169, 0xF2}, {0x16C, 0xF4},
      {0x189, 0x13}, {0x18C, 0x25}, {0x1E9, 0x01}, {0x1EC, 0x02}, {0x1C4, 0x3E},
      // Volume 127: the carrier's 5 becomes 63 - ((58 * 127) >> 7) = 6, with
      // its key-scale bits; the modulator keeps its level (bit 0 of byte 6 clear).
      {0x149, 0x50}, {0x14C, 0x86},
      {0x1C4, 0x1E}, {0x1C4, 0x2E}, {0x1C4, 0x3E},
      {0x1A4, 0xFF}, {0x1B4, 0xFF}};
  EXPECT_EQ(chip.TakeLog(), expected);
}

TEST(MusicHardware, ScaleLevelFollowsTheVolumeCurve) {
  struct Case {
    uint8_t level;
    int volume;
    uint8_t result;
  };
  const Case cases[] = {{0x00, 127, 0x01}, {0x00, 0, 0x3F}, {0x00, 500, 0x01}, {0xC0, 0, 0xFF},
                        {0x3F, 127, 0x3F}, {0x10, 64, 31}, {0x80, 100, 0x87}};
  for (const Case& c : cases) EXPECT_EQ(OplScaleLevel(c.level, c.volume), c.result) << int(c.level) << " " << c.volume;
}

}  // namespace
}  // namespace zeb
