// The parts of a VGA the viewer programs: the four planes of unchained mode
// 13h behind the sequencer's map mask, the CRT controller's start address
// and maximum scan line, input status 1, the DAC, and the BIOS mode set.
// The emulation answers the status port at once; the screen the monitor
// would show is read back with Visible().
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace razodar {

constexpr int kScreenWidth = 320;
constexpr int kBytesPerPlaneRow = kScreenWidth / 4;
constexpr int kPlaneSize = 0x10000;

constexpr uint16_t kSequencerIndex = 0x3C4;
constexpr uint16_t kSequencerData = 0x3C5;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;
constexpr uint16_t kInputStatus1 = 0x3DA;

// What the monitor shows: nothing in text mode or while the DAC is black,
// else rows x 320 pixels (200 or 400) and the DAC's 6-bit components.
struct VisibleScreen {
  int rows = 0;
  std::vector<uint8_t> pixels;
  std::array<uint8_t, 768> dac{};
};

class Vga {
 public:
  Vga();

  // Video BIOS interrupt 10h, function 00h.
  void SetMode(uint8_t mode);
  uint8_t mode() const { return mode_; }

  void OutByte(uint16_t port, uint8_t value) {
    // The sequencer's registers are written for every pixel, the DAC's for
    // every file: kept inline.
    if (port == kSequencerIndex) {
      sequencerIndex_ = value;
    } else if (port == kSequencerData) {
      if (sequencerIndex_ < sequencer_.size()) sequencer_[sequencerIndex_] = value;
    } else if (port == kDacData) {
      dac_[dacWriteAt_] = value & 63;
      dacWriteAt_ = dacWriteAt_ == 767 ? 0 : dacWriteAt_ + 1;
    } else {
      OutOtherByte(port, value);
    }
  }
  // A 16-bit output: the low byte to port, the high byte to port + 1.
  void OutWord(uint16_t port, uint16_t value) {
    OutByte(port, static_cast<uint8_t>(value));
    OutByte(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
  }
  uint8_t InByte(uint16_t port);

  // A byte written to A000:offset: into every plane the map mask selects.
  // With chain-4 on (the BIOS's mode 13h) into plane offset & 3 at offset / 4,
  // so that the screen reads as 320 bytes a row.
  void WriteMemory(uint16_t offset, uint8_t value) {
    if (sequencer_[4] & kChain4) {
      planes_[(offset & 3) * kPlaneSize + (offset >> 2)] = value;
      return;
    }
    for (unsigned mask = sequencer_[2] & 0x0F; mask != 0; mask &= mask - 1)
      planes_[std::countr_zero(mask) * kPlaneSize + offset] = value;
  }

  // Rows on screen: 400 scan lines, each row repeated maximum scan line + 1 times.
  int VisibleRows() const;
  uint16_t StartAddress() const { return static_cast<uint16_t>(crtc_[0x0C] << 8 | crtc_[0x0D]); }
  const std::array<uint8_t, 768>& dac() const { return dac_; }
  bool DacBlack() const;
  VisibleScreen Visible() const {
    VisibleScreen screen;
    ReadVisible(screen);
    return screen;
  }
  // The same into a screen whose storage is reused from call to call.
  void ReadVisible(VisibleScreen& screen) const;

 private:
  static constexpr uint8_t kChain4 = 0x08;
  void OutOtherByte(uint16_t port, uint8_t value);
  uint8_t mode_ = 3;
  std::vector<uint8_t> planes_;
  std::array<uint8_t, 8> sequencer_{};
  uint8_t sequencerIndex_ = 0;
  std::array<uint8_t, 0x19> crtc_{};
  uint8_t crtcIndex_ = 0;
  std::array<uint8_t, 768> dac_{};
  int dacWriteAt_ = 0;
  bool inRetrace_ = false;
};

}  // namespace razodar
