#include "razodar/vga.h"

#include <algorithm>
#include <cstring>

namespace razodar {

Vga::Vga() : planes_(4 * kPlaneSize, 0) { SetMode(3); }

void Vga::SetMode(uint8_t mode) {
  mode_ = mode;
  // The BIOS clears the screen and programs its own register set; the DAC
  // keeps what it holds (the viewer blackens it straight after).
  std::memset(planes_.data(), 0, planes_.size());
  sequencer_.fill(0);
  crtc_.fill(0);
  sequencer_[2] = 0x0F;
  if (mode == 0x13) {
    sequencer_[4] = 0x0E;  // chain-4 on
    crtc_[0x09] = 0x41;    // two scan lines per row
    crtc_[0x14] = 0x40;    // doubleword addressing
    crtc_[0x17] = 0xA3;
  } else {
    sequencer_[4] = 0x02;
    crtc_[0x09] = 0x4F;
    crtc_[0x17] = 0xA3;
  }
}

void Vga::OutOtherByte(uint16_t port, uint8_t value) {
  switch (port) {
    case kCrtcIndex: crtcIndex_ = value; break;
    case kCrtcData:
      if (crtcIndex_ < crtc_.size()) crtc_[crtcIndex_] = value;
      break;
    case kDacWriteIndex: dacWriteAt_ = value * 3; break;
    default: break;
  }
}

uint8_t Vga::InByte(uint16_t port) {
  if (port == kSequencerData) return sequencerIndex_ < sequencer_.size() ? sequencer_[sequencerIndex_] : 0xFF;
  if (port == kCrtcData) return crtcIndex_ < crtc_.size() ? crtc_[crtcIndex_] : 0xFF;
  if (port != kInputStatus1) return 0xFF;
  // Every read moves on to the other phase, so that a wait for either ends
  // at the next read: active display (both bits clear), then vertical
  // retrace (display disabled and retrace).
  inRetrace_ = !inRetrace_;
  return inRetrace_ ? 0x09 : 0x00;
}

int Vga::VisibleRows() const {
  if (mode_ != 0x13) return 0;
  return 400 / ((crtc_[0x09] & 0x1F) + 1);
}

bool Vga::DacBlack() const {
  return std::all_of(dac_.begin(), dac_.end(), [](uint8_t c) { return c == 0; });
}

void Vga::ReadVisible(VisibleScreen& screen) const {
  screen.rows = 0;
  if (mode_ != 0x13 || DacBlack()) {
    screen.pixels.clear();
    return;
  }
  screen.rows = VisibleRows();
  screen.dac = dac_;
  screen.pixels.resize(static_cast<size_t>(screen.rows) * kScreenWidth);
  uint8_t* out = screen.pixels.data();
  const uint8_t* planes[4] = {&planes_[0], &planes_[kPlaneSize], &planes_[2 * kPlaneSize], &planes_[3 * kPlaneSize]};
  uint16_t rowStart = StartAddress();
  for (int row = 0; row < screen.rows; ++row, rowStart = static_cast<uint16_t>(rowStart + kBytesPerPlaneRow)) {
    if (rowStart + kBytesPerPlaneRow <= kPlaneSize) {
      for (int column = 0; column < kBytesPerPlaneRow; ++column, out += 4) {
        out[0] = planes[0][rowStart + column];
        out[1] = planes[1][rowStart + column];
        out[2] = planes[2][rowStart + column];
        out[3] = planes[3][rowStart + column];
      }
      continue;
    }
    // A row that runs past the end of the planes goes on at their start.
    for (int column = 0; column < kBytesPerPlaneRow; ++column, out += 4) {
      const uint16_t at = static_cast<uint16_t>(rowStart + column);
      for (int plane = 0; plane < 4; ++plane) out[plane] = planes[plane][at];
    }
  }
}

}  // namespace razodar
