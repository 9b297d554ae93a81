// The speaker on the main board: timer channel 2 through ports 42h and 43h,
// its gate and the speaker enable in port 61h, and the sound it makes, on a
// PC of its own (offline_speaker.h) so that time moves only when told to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "zeb/platform/clock.h"
#include "zeb/platform/offline_speaker.h"
#include "zeb/platform/pc_hardware.h"
#include "zeb/platform/pc_io.h"
#include "zeb/platform/pc_speaker.h"

namespace zeb::platform {
namespace {

constexpr int kRate = 44100;
constexpr double kTimerHz = 1193182.0;

int64_t Micros(double us) { return static_cast<int64_t>(std::llround(us * 1000)); }

// Channel 2 in a mode with a count (low byte, then high byte).
void StartChannel(OfflineSpeaker& pc, int mode, uint16_t count) {
  pc.Out(0x43, static_cast<uint8_t>(0xB0 | mode << 1));
  pc.Out(0x42, static_cast<uint8_t>(count));
  pc.Out(0x42, static_cast<uint8_t>(count >> 8));
}

bool ChannelOutput(OfflineSpeaker& pc) { return (pc.In(0x61) & 0x20) != 0; }

// Interpolated zero crossings of a stretch of sound.
std::vector<double> Crossings(const std::vector<int16_t>& sound, size_t first, size_t last) {
  std::vector<double> found;
  for (size_t i = first; i + 1 < last; ++i) {
    const double a = sound[i], b = sound[i + 1];
    if ((a > 0 && b <= 0) || (a < 0 && b >= 0)) found.push_back(static_cast<double>(i) + a / (a - b));
  }
  return found;
}

TEST(PcSpeaker, SoundsASquareWaveAtTheInputClockOverTheDivisor) {
  // From the lowest tone of the game's table to above half the output rate,
  // odd and even counts.
  for (const uint16_t divisor : {6818, 2711, 1193, 452, 179, 28}) {
    SCOPED_TRACE(divisor);
    OfflineSpeaker pc(kRate);
    StartChannel(pc, 3, divisor);
    pc.Out(0x61, 0x03);
    pc.Wait(kNanosPerSecond / 2);
    const std::vector<int16_t>& sound = pc.sound();
    ASSERT_GE(sound.size(), static_cast<size_t>(kRate / 2 - 1));
    const double hertz = kTimerHz / divisor;
    if (hertz < kRate / 2) {
      const std::vector<double> crossings = Crossings(sound, 0, sound.size());
      ASSERT_GE(crossings.size(), 2u);
      const double measured = (crossings.size() - 1) * kRate / (2 * (crossings.back() - crossings.front()));
      EXPECT_NEAR(measured / hertz, 1.0, 0.001);
    }
    // Centred on the zero line, at the speaker's level, never beyond it.
    double sum = 0;
    for (int16_t level : sound) sum += level;
    EXPECT_LT(std::abs(sum / static_cast<double>(sound.size())), kSpeakerLevel * 0.01);
    const auto [low, high] = std::minmax_element(sound.begin(), sound.end());
    EXPECT_GE(*low, -kSpeakerLevel);
    EXPECT_LE(*high, kSpeakerLevel);
    if (divisor > 100) {
      EXPECT_EQ(*high, kSpeakerLevel);
    } else {
      // 44 kHz: what a frame holds of it averages out.
      EXPECT_LT(*high, kSpeakerLevel / 4);
    }
  }
}

TEST(PcSpeaker, IsSilentWhileDisabledAndSteadyWhileTheGateIsLow) {
  struct Case {
    const char* what;
    uint8_t portB;
    bool steady;  // one level throughout
    int16_t level;
  };
  const Case cases[] = {
      {"gate on, speaker off", 0x01, true, 0},
      {"both off", 0x00, true, 0},
      {"speaker on, gate off: the output stays high", 0x02, true, kSpeakerLevel},
      {"both on", 0x03, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OfflineSpeaker pc(kRate);
    StartChannel(pc, 3, 1193);
    pc.Out(0x61, c.portB);
    pc.Wait(kNanosPerSecond / 10);
    const std::vector<int16_t>& sound = pc.sound();
    const auto [low, high] = std::minmax_element(sound.begin(), sound.end());
    EXPECT_EQ(*low == *high, c.steady);
    if (c.steady) {
      EXPECT_EQ(*low, c.level);
    }
  }
}

TEST(PcSpeaker, PortBReadsBackItsBitsAndTheChannelsOutput) {
  OfflineSpeaker pc(kRate);
  // Bits 0 to 3 as written, the others not.
  pc.Out(0x61, 0xFE);
  EXPECT_EQ(pc.In(0x61) & 0xDF, 0x0E);
  pc.Out(0x61, 0x00);
  EXPECT_EQ(pc.In(0x61) & 0xDF, 0x00);
  // Without a count, and with the gate low, the output is high.
  EXPECT_TRUE(ChannelOutput(pc));
  StartChannel(pc, 3, 1000);  // 838 us a period
  pc.Wait(Micros(500));
  EXPECT_TRUE(ChannelOutput(pc)) << "the gate is low";
  pc.Out(0x61, 0x01);  // the rising gate starts the count
  struct Sample {
    double at;  // microseconds since the gate rose
    bool high;
  };
  double now = 0;
  for (const Sample& s : {Sample{10, true}, Sample{410, true}, Sample{430, false}, Sample{830, false}, Sample{845, true},
                          Sample{1250, true}, Sample{1265, false}}) {
    pc.Wait(Micros(s.at - now));
    now = s.at;
    EXPECT_EQ(ChannelOutput(pc), s.high) << s.at;
  }
  // A counter latch (access 0) leaves the counting alone; a control word
  // stops it with the output high.
  pc.Out(0x43, 0x80);
  EXPECT_FALSE(ChannelOutput(pc));
  pc.Out(0x43, 0xB6);
  EXPECT_TRUE(ChannelOutput(pc));
  pc.Wait(Micros(500));
  EXPECT_TRUE(ChannelOutput(pc));
}

TEST(PcSpeaker, CountsAndGateChangesTakeEffectWhereTheChipTakesThem) {
  struct Sample {
    double at;
    bool high;
  };
  struct Case {
    const char* what;
    int mode;
    uint16_t first;
    double changeAt;  // microseconds after the start
    uint16_t second;
    std::vector<Sample> samples;
  };
  // Count 1000: 419.1 us high, 419.1 us low. Count 600: 251.4 us each.
  const Case cases[] = {
      {"mode 3, new count in the high half: from its end, low first", 3, 1000, 100, 600,
       {{400, true}, {425, false}, {660, false}, {680, true}, {915, true}, {930, false}}},
      {"mode 3, new count in the low half: from its end, high first", 3, 1000, 500, 600,
       {{830, false}, {845, true}, {1080, true}, {1100, false}}},
      // 838.1 us a period, low for the last 0.84 us of it.
      {"mode 2, high but for the last count of each period", 2, 1000, 0, 0,
       {{100, true}, {837.0, true}, {837.6, false}, {838.5, true}, {1675.0, true}, {1675.8, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OfflineSpeaker pc(kRate);
    pc.Out(0x61, 0x01);
    StartChannel(pc, c.mode, c.first);
    double now = 0;
    if (c.second != 0) {
      pc.Wait(Micros(c.changeAt));
      now = c.changeAt;
      pc.Out(0x42, static_cast<uint8_t>(c.second));
      pc.Out(0x42, static_cast<uint8_t>(c.second >> 8));
    }
    for (const Sample& s : c.samples) {
      pc.Wait(Micros(s.at - now));
      now = s.at;
      EXPECT_EQ(ChannelOutput(pc), s.high) << s.at;
    }
  }
  // The gate low holds the output high and its rise restarts the period.
  OfflineSpeaker pc(kRate);
  pc.Out(0x61, 0x01);
  StartChannel(pc, 3, 1000);
  pc.Wait(Micros(600));
  EXPECT_FALSE(ChannelOutput(pc));
  pc.Out(0x61, 0x00);
  EXPECT_TRUE(ChannelOutput(pc));
  pc.Out(0x61, 0x01);
  pc.Wait(Micros(410));
  EXPECT_TRUE(ChannelOutput(pc));
  pc.Wait(Micros(20));
  EXPECT_FALSE(ChannelOutput(pc));
}

TEST(PcSpeaker, ChannelTwoLeavesChannelZerosReloadAlone) {
  // Channel 2's control word and count between the two bytes of channel 0's
  // reload, on the machine the program runs on.
  PcHardware& hardware = Hardware();
  OutPort(0x40, 0x34);
  OutPort(0x43, 0xB6);
  OutPort(0x42, 0x12);
  OutPort(0x40, 0x12);
  OutPort(0x42, 0x34);
  hardware.PassVirtualTime(kNanosPerSecond / 10);
  EXPECT_EQ(hardware.pit.reload(), 0x1234u);
  hardware.pit.Reset();
  hardware.speaker.Reset();
}

}  // namespace
}  // namespace zeb::platform
