#include "zeb/platform/opl_device.h"

#include <algorithm>

namespace zeb::platform {

OplDevice::OplDevice(const Board& board, std::vector<ChipFitting> chips, std::vector<Window> windows)
    : bus_(board.ports), clock_(board.clock), mixer_(board.mixer), windows_(std::move(windows)) {
  for (const ChipFitting& fitting : chips)
    chips_.push_back(std::make_unique<OplChip>(fitting.model, static_cast<uint32_t>(mixer_.rate()), fitting.wiring));
  for (const Window& window : windows_) bus_.Map(window.first, window.count, this);
  mixer_.Attach(this);
}

OplDevice::~OplDevice() {
  mixer_.Detach(this);
  bus_.Unmap(this);
}

const OplDevice::Window* OplDevice::Find(uint16_t port) const {
  for (const Window& window : windows_)
    if (port >= window.first && port < window.first + window.count) return &window;
  return nullptr;
}

uint8_t OplDevice::In(uint16_t port) {
  const Window* window = Find(port);
  if (window == nullptr) return 0xFF;
  clock_.Advance(kOplStatusReadTime);
  return Status(*window, port);
}

uint8_t OplDevice::InRepeated(uint16_t port, int times) {
  const Window* window = Find(port);
  if (window == nullptr || times <= 0) return 0xFF;
  // The player waits out every register write with dozens of status reads.
  // Between two events of the clock they change nothing but the time (the
  // chips' timers are a function of it): those are taken in one step, and a
  // read that reaches an event is made as a single read.
  while (times > 0) {
    const int64_t quiet = (clock_.NextEventTime() - clock_.Now() - 1) / kOplStatusReadTime;
    const int64_t skipped = std::min<int64_t>(quiet, times);
    if (skipped > 0) {
      clock_.Advance(skipped * kOplStatusReadTime);
      times -= static_cast<int>(skipped);
    } else {
      clock_.Advance(kOplStatusReadTime);
      --times;
    }
  }
  return Status(*window, port);
}

uint8_t OplDevice::Status(const Window& window, uint16_t port) {
  for (size_t i = 0; i < chips_.size(); ++i)
    if (window.chipMask & (1u << i)) return chips_[i]->Read(port - window.first, clock_.Now());
  return 0xFF;
}

void OplDevice::Out(uint16_t port, uint8_t value) {
  const Window* window = Find(port);
  if (window == nullptr) return;
  const int offset = port - window->first;
  // Data writes change the sound: what came before is rendered first.
  if (offset & 1) CatchUp(clock_.Now());
  for (size_t i = 0; i < chips_.size(); ++i)
    if (window->chipMask & (1u << i)) chips_[i]->Write(offset, value, clock_.Now());
}

void OplDevice::Render(int16_t* stereo, int frames) {
  const size_t samples = static_cast<size_t>(frames) * 2;
  const auto rate = static_cast<uint32_t>(mixer_.rate());
  for (auto& chip : chips_) chip->SetOutputRate(rate);
  chips_[0]->Render(stereo, static_cast<size_t>(frames));
  if (chips_.size() == 1) return;
  scratch_.resize(samples);
  for (size_t c = 1; c < chips_.size(); ++c) {
    chips_[c]->Render(scratch_.data(), static_cast<size_t>(frames));
    for (size_t i = 0; i < samples; ++i)
      stereo[i] = static_cast<int16_t>(std::clamp(stereo[i] + scratch_[i], -32768, 32767));
  }
}

}  // namespace zeb::platform
