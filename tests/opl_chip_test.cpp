/*
 * Tests the emulated OPL chip through its four ports: timer flags in the status byte, the status
 * values that tell the two models apart, the log of register writes, and rendered sound checked
 * for pitch, wired sides and release. Every register write goes through Set, which uses a port
 * pair chosen by bank. Render fills interleaved stereo frames, left sample first.
 */
#include "zeb/platform/opl_chip.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/music_support.h"

namespace zeb::platform {
namespace {

// Time arguments count nanoseconds, so a microsecond is 1000 of them.
constexpr int64_t kMicrosecond = 1000;

// Registers from 0x100 up are the second bank, reached through ports 2 and 3. For example, 0x105
// writes 0x05 to port 2, then the value to port 3, both at time now.
void Set(OplChip& chip, uint16_t reg, uint8_t value, int64_t now = 0) {
  chip.Write(reg < 0x100 ? 0 : 2, static_cast<uint8_t>(reg), now);
  chip.Write(reg < 0x100 ? 1 : 3, value, now);
}

TEST(OplChip, TimersRaiseTheirFlagsAfterTheirPeriods) {
  struct Case {
    const char* what;
    uint16_t countRegister;
    uint8_t count;
    uint8_t control;
    int64_t readAt;
    uint8_t status;  // bits 5-7
  };
  // Timer 1's count 0xFF gives one 80 us step and 0xF0 gives 16 steps (1280 us). Timer 2 counts in
  // 320 us steps. Status 0xC0 sets bit 7 with timer 1's bit 6, and 0xA0 sets bit 7 with timer 2's
  // bit 5.
  const Case cases[] = {
      {"timer 1 before its 80 us", 0x02, 0xFF, 0x21, 79 * kMicrosecond, 0x00},
      {"timer 1 after its 80 us", 0x02, 0xFF, 0x21, 80 * kMicrosecond, 0xC0},
      {"timer 1 of 16 steps", 0x02, 0xF0, 0x21, 1279 * kMicrosecond, 0x00},
      {"timer 1 of 16 steps, done", 0x02, 0xF0, 0x21, 1280 * kMicrosecond, 0xC0},
      {"timer 1 masked", 0x02, 0xFF, 0x41, 1000 * kMicrosecond, 0x00},
      {"timer 1 not started", 0x02, 0xFF, 0x20, 1000 * kMicrosecond, 0x00},
      {"timer 2 before its 320 us", 0x03, 0xFF, 0x42, 319 * kMicrosecond, 0x00},
      {"timer 2 after its 320 us", 0x03, 0xFF, 0x42, 320 * kMicrosecond, 0xA0},
  };
  for (const Case& c : cases) {
    // Each case runs on a fresh chip of each model.
    for (OplChip::Model model : {OplChip::Model::kOpl2, OplChip::Model::kOpl3}) {
      OplChip chip(model, 44100);
      // The timers start at 5000 us rather than at zero, so the periods are measured from the
      // write and not from time zero.
      const int64_t start = 5000 * kMicrosecond;
      // Both timers are masked and then the flags are reset, so the status starts at zero before
      // each case.
      Set(chip, 0x04, 0x60, start);
      Set(chip, 0x04, 0x80, start);
      EXPECT_EQ(chip.Read(0, start) & 0xE0, 0) << c.what;
      Set(chip, c.countRegister, c.count, start);
      Set(chip, 0x04, c.control, start);
      EXPECT_EQ(chip.Read(0, start + c.readAt) & 0xE0, c.status) << c.what;
      // Bit 7 of register 4 clears the flags.
      Set(chip, 0x04, 0x80, start + c.readAt);
      EXPECT_EQ(chip.Read(0, start + c.readAt) & 0xE0, 0) << c.what;
    }
  }
}

TEST(OplChip, StatusTellsOpl2FromOpl3AndOnlyTheFirstPortAnswers) {
  OplChip opl2(OplChip::Model::kOpl2, 44100);
  OplChip opl3(OplChip::Model::kOpl3, 44100);
  EXPECT_EQ(opl2.Read(0, 0), 0x06);
  EXPECT_EQ(opl3.Read(0, 0), 0x00);
  for (int offset : {1, 2, 3}) {
    EXPECT_EQ(opl2.Read(offset, 0), 0xFF);
    EXPECT_EQ(opl3.Read(offset, 0), 0xFF);
  }
}

TEST(OplChip, LogsWritesOfBothBanksOnlyOnAnOpl3) {
  for (OplChip::Model model : {OplChip::Model::kOpl2, OplChip::Model::kOpl3}) {
    OplChip chip(model, 44100);
    chip.StartLog();
    Set(chip, 0x20, 0x01);
    Set(chip, 0x105, 0x01);
    Set(chip, 0xB0, 0x22);
    std::vector<std::pair<uint16_t, uint8_t>> expected = {{0x20, 0x01}, {0xB0, 0x22}};
    // An OPL2 leaves the second-bank write out of its log, so only the OPL3 list has 0x105 between
    // the other two writes.
    if (model == OplChip::Model::kOpl3) expected.insert(expected.begin() + 1, {0x105, 0x01});
    EXPECT_EQ(chip.TakeLog(), expected);
  }
}

// A carrier alone with a sine wave, multiplier 1: block 4, frequency number
// 580 is 440 Hz at the chip's 49,716 Hz.
void ProgramSine(OplChip& chip, int channel, bool keyOn) {
  Set(chip, 0x20 + channel, 0x21);  // modulator: sustain, multiplier 1
  Set(chip, 0x23 + channel, 0x21);  // carrier
  Set(chip, 0x40 + channel, 0x3F);  // modulator silent
  Set(chip, 0x43 + channel, 0x00);  // carrier loud
  Set(chip, 0x60 + channel, 0xF0);
  Set(chip, 0x63 + channel, 0xF0);
  Set(chip, 0x80 + channel, 0x00);
  Set(chip, 0x83 + channel, 0x00);
  Set(chip, 0xC0 + channel, 0x31);  // both operators sound, both sides
  Set(chip, 0xA0 + channel, 580 & 0xFF);
  // 580 is 0x244, so A0 gets 0x44, and B0 gets the top two bits, block 4 in bits 2 to 4, and
  // key-on in bit 5. 580 × 49716 / 2^16 comes to about 440 Hz.
  Set(chip, 0xB0 + channel, static_cast<uint8_t>((keyOn ? 0x20 : 0) | 4 << 2 | 580 >> 8));
}

// Takes every other sample of interleaved stereo: side 0 is left and side 1 is right.
std::vector<double> Side(const std::vector<int16_t>& stereo, int side) {
  std::vector<double> samples;
  for (size_t i = side; i < stereo.size(); i += 2) samples.push_back(stereo[i]);
  return samples;
}

TEST(OplChip, PlaysANoteAtItsFrequencyOnTheWiredSides) {
  struct Case {
    OplChip::Wiring wiring;
    bool left, right;
  };
  for (const Case& c : {Case{OplChip::Wiring::kStereo, true, true}, Case{OplChip::Wiring::kLeftOnly, true, false},
                        Case{OplChip::Wiring::kRightOnly, false, true}}) {
    OplChip chip(OplChip::Model::kOpl2, 48000, c.wiring);
    Set(chip, 0x01, 0x20);
    ProgramSine(chip, 0, true);
    std::vector<int16_t> out(2 * 24000);
    // 24000 frames are half a second at 48000 Hz.
    chip.Render(out.data(), 24000);
    for (int side : {0, 1}) {
      const std::vector<double> samples = Side(out, side);
      double peak = 0;
      for (double x : samples) peak = std::max(peak, std::abs(x));
      if (!(side == 0 ? c.left : c.right)) {
        EXPECT_EQ(peak, 0);
        continue;
      }
      EXPECT_GT(peak, 1000);
      EXPECT_NEAR(zeb::testing::StrongestFrequency(samples, 48000, 300, 600), 440, 2);
    }
  }
}

TEST(OplChip, KeyOffFadesTheNote) {
  OplChip chip(OplChip::Model::kOpl3, 44100);
  ProgramSine(chip, 0, true);
  Set(chip, 0x80, 0x0F);  // fastest release of both operators
  Set(chip, 0x83, 0x0F);
  std::vector<int16_t> out(2 * 4410);
  chip.Render(out.data(), 4410);
  Set(chip, 0xB0, 4 << 2 | 580 >> 8);
  chip.Render(out.data(), 4410);  // 0.1 s of release
  // Each render overwrites the buffer, so the check sees only the stretch from 0.1 to 0.2 s after
  // key off.
  chip.Render(out.data(), 4410);
  for (int16_t sample : out) EXPECT_LE(std::abs(sample), 2);
}

// A chip that fell silent with every key off rests; the next write wakes it
// and a new note sounds as on a chip that never rested.
TEST(OplChip, ANoteAfterALongSilenceSoundsAtItsFrequency) {
  OplChip chip(OplChip::Model::kOpl3, 44100);
  ProgramSine(chip, 0, true);
  Set(chip, 0x80, 0x0F);
  Set(chip, 0x83, 0x0F);
  std::vector<int16_t> out(2 * 44100);
  chip.Render(out.data(), 4410);
  Set(chip, 0xB0, 4 << 2 | 580 >> 8);  // key off: released, then silent
  chip.Render(out.data(), 44100);
  chip.Render(out.data(), 44100);
  // After two seconds of rendering with the key off, every sample is exactly zero.
  for (int16_t sample : out) ASSERT_EQ(sample, 0);
  Set(chip, 0xB0, 0x20 | 4 << 2 | 580 >> 8);
  chip.Render(out.data(), 22050);
  // The last render filled only the first 22050 frames, so the buffer is cut down to them.
  out.resize(2 * 22050);
  const std::vector<double> samples = Side(out, 0);
  double peak = 0;
  for (double x : samples) peak = std::max(peak, std::abs(x));
  EXPECT_GT(peak, 1000);
  EXPECT_NEAR(zeb::testing::StrongestFrequency(samples, 44100, 300, 600), 440, 2);
}

}  // namespace
}  // namespace zeb::platform
