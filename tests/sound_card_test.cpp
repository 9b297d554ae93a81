// The card the environment chooses, and what answers at its ports.
#include <gtest/gtest.h>

#include <vector>

#include "tests/audio_support.h"
#include "zeb/platform/pc_hardware.h"
#include "zeb/platform/pc_io.h"

namespace zeb::testing {
namespace {

using namespace zeb::platform;

TEST(SoundCardChoice, CardAndBasePortFromTheEnvironment) {
  struct Case {
    const char* card;
    const char* blaster;
    SoundCardKind kind;
    uint16_t base;
  };
  const Case cases[] = {
      {nullptr, nullptr, SoundCardKind::kSb16, 0x220},
      {"sb16", "A240 I5 D1 T4", SoundCardKind::kSb16, 0x240},
      {"sbpro", "I7 D1 A260 T4", SoundCardKind::kSbPro, 0x260},
      {"adlib", nullptr, SoundCardKind::kAdlib, 0x220},
      {"none", "A240", SoundCardKind::kNone, 0x240},
      {"gus", nullptr, SoundCardKind::kSb16, 0x220},    // unknown: the default card
      {nullptr, "a240 I5", SoundCardKind::kSb16, 0x220},  // only an upper-case A counts
      {nullptr, "AX I5", SoundCardKind::kSb16, 0x220},
      {nullptr, "A22", SoundCardKind::kSb16, 0x022},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.card ? test.card : "-") + " " + (test.blaster ? test.blaster : "-"));
    const SoundCardChoice choice = ChooseSoundCard(test.card, test.blaster);
    EXPECT_EQ(choice.kind, test.kind);
    EXPECT_EQ(choice.basePort, test.base);
  }
}

TEST(SoundCardChoice, DspAnswersOnlyOnCardsThatHaveOne) {
  ScopedEnvironment recording("ZEB_AUDIO_FILE", nullptr);
  ScopedEnvironment blaster("BLASTER", "A240");
  for (const char* card : {"sb16", "sbpro", "adlib", "none"}) {
    SCOPED_TRACE(card);
    ScopedEnvironment chosen("ZEB_SOUND_CARD", card);
    PowerOn();
    const bool hasDsp = std::string(card).rfind("sb", 0) == 0;
    OutPort(0x246, 1);
    OutPort(0x246, 0);
    EXPECT_EQ(InPort(0x24A), hasDsp ? 0xAA : 0xFF) << "reset answer";
    EXPECT_EQ(InPort(0x24C) & 0x80, hasDsp ? 0 : 0x80) << "ready for a byte";
    OutPort(0x24C, 0xE1);
    const uint8_t major = InPort(0x24A);
    if (hasDsp) {
      EXPECT_EQ(major, std::string(card) == "sb16" ? 4 : 3) << "DSP version";
    }
    OutPort(0x226, 1);
    OutPort(0x226, 0);
    EXPECT_EQ(InPort(0x22A), 0xFF) << "nothing at 220h";
    PowerOff();
  }
}

// A delay loop on a status port read in one call answers and costs what as
// many single reads do.
TEST(SoundCardChoice, RepeatedReadsAnswerAndCostAsSingleReads) {
  ScopedEnvironment recording("ZEB_AUDIO_FILE", nullptr);
  ScopedEnvironment chosen("ZEB_SOUND_CARD", "adlib");
  PowerOn();
  const Clock& clock = Hardware().clock;
  for (uint16_t port : {uint16_t{0x388}, uint16_t{0x300}}) {
    SCOPED_TRACE(port);
    const int64_t before = clock.Now();
    uint8_t single = 0;
    for (int i = 0; i < 36; ++i) single = InPort(port);
    const int64_t between = clock.Now();
    EXPECT_EQ(InPortRepeated(port, 36), single);
    EXPECT_EQ(clock.Now() - between, between - before);
  }
  EXPECT_EQ(InPortRepeated(0x300, 2), 0xFF);
  PowerOff();
}

// The timer interrupting in the middle of a delay loop runs at the same
// moments whether the loop reads one by one or in one call, and a chip timer
// running out meanwhile shows in the status all the same.
TEST(SoundCardChoice, RepeatedReadsLetInterruptsRunWhereSingleReadsDo) {
  ScopedEnvironment recording("ZEB_AUDIO_FILE", nullptr);
  ScopedEnvironment chosen("ZEB_SOUND_CARD", "adlib");
  static std::vector<int64_t> interrupts;
  struct Outcome {
    uint8_t status;
    int64_t cost;
    std::vector<int64_t> interrupts;  // from the start of the reads
    bool operator==(const Outcome&) const = default;
  };
  auto reads = [](int calls, int each) {
    PowerOn();
    // A handler that takes time of its own, as the music's does.
    SetVector(8, [] {
      interrupts.push_back(Hardware().clock.Now());
      for (int i = 0; i < 5; ++i) InPort(0x388);
      OutPort(0x20, 0x20);
    });
    // The system timer every 30 counts (25 us), from its next interrupt on.
    OutPort(0x43, 0x34);
    OutPort(0x40, 30);
    OutPort(0x40, 0);
    Hardware().PassVirtualTime(kNanosPerSecond / 10);
    OutPort(0x388, 2);  // chip timer 1: one step of 80 us
    OutPort(0x389, 255);
    OutPort(0x388, 4);
    OutPort(0x389, 1);
    interrupts.clear();
    const int64_t start = Hardware().clock.Now();
    Outcome outcome{};
    for (int i = 0; i < calls; ++i) outcome.status = each == 1 ? InPort(0x388) : InPortRepeated(0x388, each);
    outcome.cost = Hardware().clock.Now() - start;
    for (int64_t t : interrupts) outcome.interrupts.push_back(t - start);
    PowerOff();
    return outcome;
  };
  const Outcome single = reads(300, 1);
  EXPECT_GE(single.interrupts.size(), 10u);
  EXPECT_EQ(single.status & 0xC0, 0xC0) << "the chip timer ran out";
  EXPECT_EQ(reads(1, 300), single);
  EXPECT_EQ(reads(10, 30), single);
}

}  // namespace
}  // namespace zeb::testing
