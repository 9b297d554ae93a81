// The timer, the interrupt controllers, the vectors and the virtual clock,
// and the recording of what the machine sounds like.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <vector>

#include "tests/audio_support.h"
#include "tests/driver.h"
#include "zeb/platform/audio_output.h"
#include "zeb/platform/little_endian.h"
#include "zeb/platform/pc_hardware.h"
#include "zeb/platform/pc_io.h"

namespace zeb::testing {
namespace {

using namespace zeb::platform;

// Every handler below appends the virtual time of its interrupt here; SetUp clears it, and the
// reload test also clears it each time it powers on again.
std::vector<int64_t> interruptTimes;
std::atomic<int> interruptCount{0};

// The write of 0x20 to port 0x20 ends the interrupt; without it the controller holds the timer in
// service and no later tick reaches the handler.
void RecordingHandler() {
  interruptTimes.push_back(Hardware().clock.Now());
  ++interruptCount;
  OutPort(0x20, 0x20);
}

// Sends no end-of-interrupt, so after its first run the timer stays in service until the test
// itself writes to port 0x20.
void HandlerWithoutEnd() { ++interruptCount; }

// Low byte, then high byte, on port 0x40. A reload of 65536 arrives here as 0, which the reload
// test expects to act as 65536.
void SetReload(uint16_t reload) {
  OutPort(0x40, static_cast<uint8_t>(reload));
  OutPort(0x40, static_cast<uint8_t>(reload >> 8));
}

class PlatformTime : public ::testing::Test {
 protected:
  void SetUp() override {
    PowerOn();
    interruptTimes.clear();
    interruptCount = 0;
  }
  void TearDown() override { PowerOff(); }
  // Built before SetUp runs PowerOn, so each test's machine starts with ZEB_AUDIO_FILE set to
  // nullptr.
  ScopedEnvironment noRecording_{"ZEB_AUDIO_FILE", nullptr};
};

TEST_F(PlatformTime, TimerInterruptsAtTheRateOfItsReload) {
  // The new reload takes over when the running count ends; from then on the
  // interrupts come exactly reload / 1,193,182 s apart, without drift.
  for (uint32_t reload : {108u, 54u, 27u, 1000u, 65535u, 65536u}) {
    SCOPED_TRACE(reload);
    // A fresh machine per reload, so the count running at the write is always the BIOS's 65,536.
    PowerOn();
    interruptTimes.clear();
    SetVector(8, RecordingHandler);
    SetReload(static_cast<uint16_t>(reload));
    const int64_t start = Hardware().clock.Now();
    while (interruptTimes.size() < 202) Hardware().PassVirtualTime(kVirtualWaitStep);
    // The count in progress at the write was the BIOS's 65,536.
    EXPECT_EQ(interruptTimes[0] - start, 65536 * kNanosPerSecond / 1193182);
    // Interrupts 1 to 201 span 200 periods. For reload 108 a period is about 90,514.27 ns: the
    // per-gap check truncates to 90,514, but 200 periods must total about 18,102,854 ns, within 1
    // ns. Adding up truncated gaps would fall about 54 ns short.
    const int64_t span = interruptTimes[201] - interruptTimes[1];
    EXPECT_LE(std::abs(span - static_cast<int64_t>(200 * static_cast<long double>(reload) * 1e9L / 1193182.0L)), 1);
    for (size_t i = 2; i < interruptTimes.size(); ++i) {
      const int64_t gap = interruptTimes[i] - interruptTimes[i - 1];
      ASSERT_LE(std::abs(gap - static_cast<int64_t>(reload) * kNanosPerSecond / 1193182), 1) << i;
    }
  }
}

TEST_F(PlatformTime, BiosTimerCountsTicksUntilAProgramTakesTheVector) {
  EXPECT_NE(GetVector(8), nullptr);
  Hardware().PassVirtualTime(kNanosPerSecond);
  uint8_t ticks[4];
  // Bytes 0x6C to 0x6F of the BIOS data hold the tick count, little-endian.
  for (int i = 0; i < 4; ++i) ticks[i] = GetBiosDataByte(static_cast<uint16_t>(0x6C + i));
  // A tick is 65,536 / 1,193,182 s, about 54.9 ms, so one second completes 18 ticks.
  EXPECT_EQ(LoadLe32(ticks), 18u);  // 1 s at 18.2 Hz

  const InterruptHandler bios = GetVector(8);
  SetVector(8, RecordingHandler);
  EXPECT_EQ(GetVector(8), RecordingHandler);
  Hardware().PassVirtualTime(kNanosPerSecond);
  EXPECT_EQ(GetBiosDataByte(0x6C), 18) << "the BIOS clock stands while its handler is away";
  EXPECT_EQ(interruptCount, 18);
  // Gives the BIOS handler back the vector it had before the test took it.
  SetVector(8, bios);
}

TEST_F(PlatformTime, EndOfInterruptAndMaskGateTheTimer) {
  SetVector(8, HandlerWithoutEnd);
  SetReload(1193);  // about 1 kHz
  // About 100 requests arrive in 0.1 s. Only the first runs, because the handler never ends it.
  Hardware().PassVirtualTime(kNanosPerSecond / 10);
  EXPECT_EQ(interruptCount, 1) << "in service until its end-of-interrupt";
  OutPort(0x20, 0x20);
  EXPECT_EQ(interruptCount, 2) << "the request that waited runs at the end-of-interrupt";
  OutPort(0x20, 0x20);

  // Bit 0 of port 0x21 masks the timer line.
  OutPort(0x21, InPort(0x21) | 0x01);
  Hardware().PassVirtualTime(kNanosPerSecond / 10);
  EXPECT_EQ(interruptCount, 2) << "masked";
  OutPort(0x21, InPort(0x21) & 0xFE);
  EXPECT_EQ(interruptCount, 3) << "one request waited behind the mask";
}

TEST_F(PlatformTime, PortsNobodyAnswersReadAllOnes) {
  for (uint16_t port : {0x000, 0x201, 0x22A, 0x3FF, 0xFFFF}) {
    OutPort(port, 0x12);
    EXPECT_EQ(InPort(port), 0xFF) << port;
  }
  EXPECT_EQ(InPortWord(0x300), 0xFFFF);
}

// A source whose level the timer handler flips: the recording must change at
// the frame of each interrupt.
class StepSource : public AudioSource {
 public:
  int16_t level = 1000;

 protected:
  void Render(int16_t* stereo, int frames) override {
    for (int i = 0; i < frames; ++i) {
      stereo[2 * i] = level;
      stereo[2 * i + 1] = static_cast<int16_t>(-level);
    }
  }
};

StepSource* stepSource = nullptr;

// CatchUp renders the frames up to this moment at the old level before the level changes, so the
// step in the recording lands on the interrupt's frame.
void FlipHandler() {
  stepSource->CatchUp(Hardware().clock.Now());
  stepSource->level = static_cast<int16_t>(stepSource->level + 1000);
  interruptTimes.push_back(Hardware().clock.Now());
  OutPort(0x20, 0x20);
}

TEST_F(PlatformTime, RecordingChangesAtTheFrameOfEachInterrupt) {
  ScratchDir dir;
  const std::string path = (dir / "out.wav").string();
  ScopedEnvironment recording("ZEB_AUDIO_FILE", path.c_str());
  PowerOn();
  // The recording starts at power-on, so frame numbers in the file count from this frame.
  const int64_t firstFrame = Hardware().mixer.mixedFrames();
  StepSource source;
  stepSource = &source;
  Hardware().mixer.Attach(&source);
  SetVector(8, FlipHandler);
  SetReload(2000);
  for (int i = 0; i < 200; ++i) Hardware().PassVirtualTime(kVirtualWaitStep);
  const int64_t endFrame = Hardware().mixer.FrameAt(Hardware().clock.Now());
  PowerOff();
  Hardware().mixer.Detach(&source);

  // The probe prints channels, width, rate and frame count, then the frame and the levels at each
  // change.
  std::istringstream probe(RunWavProbe({"changes", path}));
  int channels, width, rate, frames;
  probe >> channels >> width >> rate >> frames;
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(rate, kDefaultOutputRate);
  EXPECT_EQ(frames, endFrame - firstFrame);
  int64_t frame;
  int left, right;
  ASSERT_TRUE(probe >> frame >> left >> right);
  EXPECT_EQ(frame, 0);
  EXPECT_EQ(left, 1000);
  EXPECT_EQ(right, -1000);
  ASSERT_GT(interruptTimes.size(), 50u);
  for (size_t i = 0; i < interruptTimes.size(); ++i) {
    ASSERT_TRUE(probe >> frame >> left >> right) << i;
    EXPECT_EQ(frame, Hardware().mixer.FrameAt(interruptTimes[i]) - firstFrame) << i;
    // The level starts at 1000 and each interrupt adds 1000, so change i shows 1000 × (i + 2):
    // 2000 at the first interrupt.
    EXPECT_EQ(left, static_cast<int16_t>(1000 * (i + 2)));
  }
}

TEST_F(PlatformTime, AnAudioThreadDrivesTimeWhileTheProgramWaits) {
  // Interrupts run on the pacer's thread; the program only waits, and sees
  // the count its handler keeps.
  SetVector(8, RecordingHandler);
  // About 11 kHz, so 2000 interrupts need roughly 0.18 s of emulated time, all of it run on the
  // pacer's thread.
  SetReload(108);
  StartPacedAudio(20.0);
  while (interruptCount < 2000) IdleWait();
  SetVector(8, nullptr);
  StopAudio();
  EXPECT_GE(interruptCount, 2000);
  EXPECT_EQ(Hardware().timeSource(), TimeSource::kVirtual);
}

}  // namespace
}  // namespace zeb::testing
