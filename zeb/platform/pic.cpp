#include "zeb/platform/pic.h"

namespace zeb::platform {

namespace {

// Fully nested priority: 0, 1, then the slave's 8 to 15 on line 2, then 3 to 7.
constexpr int kPriorityOrder[15] = {0, 1, 8, 9, 10, 11, 12, 13, 14, 15, 3, 4, 5, 6, 7};

// In service at this bit or a lower one (a higher priority).
bool BlockedBy(uint8_t inService, int bit) { return (inService & ((2u << bit) - 1)) != 0; }

}  // namespace

Pic::Pic(PortBus& bus) : bus_(bus) {
  bus_.Map(0x20, 2, this);
  bus_.Map(0xA0, 2, this);
  Reset();
}

Pic::~Pic() { bus_.Unmap(this); }

void Pic::Reset() {
  master_ = Controller{0, 0, 0xB8};
  slave_ = Controller{0, 0, 0xFF};
  inHandler_ = false;
}

bool Pic::MayRun(int irq) const {
  if (irq < 8) return (master_.request >> irq & 1) && !(master_.mask >> irq & 1) && !BlockedBy(master_.inService, irq);
  const int line = irq - 8;
  return (slave_.request >> line & 1) && !(slave_.mask >> line & 1) && !BlockedBy(slave_.inService, line) &&
         !(master_.mask >> 2 & 1) && !BlockedBy(master_.inService, 2);
}

void Pic::Raise(int irq) {
  if (irq < 0 || irq > 15) return;
  if (irq < 8)
    master_.request |= static_cast<uint8_t>(1u << irq);
  else
    slave_.request |= static_cast<uint8_t>(1u << (irq - 8));
  RunPending();
}

void Pic::RunPending() {
  while (!inHandler_) {
    int next = -1;
    for (int irq : kPriorityOrder) {
      if (MayRun(irq)) {
        next = irq;
        break;
      }
    }
    if (next < 0) return;
    int vector;
    if (next < 8) {
      master_.request &= static_cast<uint8_t>(~(1u << next));
      master_.inService |= static_cast<uint8_t>(1u << next);
      vector = 0x08 + next;
    } else {
      slave_.request &= static_cast<uint8_t>(~(1u << (next - 8)));
      slave_.inService |= static_cast<uint8_t>(1u << (next - 8));
      master_.inService |= 0x04;
      vector = 0x70 + next - 8;
    }
    if (InterruptHandler handler = vectors[vector]) {
      inHandler_ = true;
      handler();
      inHandler_ = false;
    } else {
      if (next >= 8) EndOfInterrupt(slave_, 0x20);
      EndOfInterrupt(master_, 0x20);
    }
  }
}

void Pic::EndOfInterrupt(Controller& controller, uint8_t command) {
  if (command == 0x20) {
    // Non-specific: the highest priority in service ends.
    for (int bit = 0; bit < 8; ++bit) {
      if (controller.inService >> bit & 1) {
        controller.inService &= static_cast<uint8_t>(~(1u << bit));
        break;
      }
    }
  } else if ((command & 0xF8) == 0x60) {
    controller.inService &= static_cast<uint8_t>(~(1u << (command & 7)));
  }
}

uint8_t Pic::In(uint16_t port) {
  Controller& controller = port >= 0xA0 ? slave_ : master_;
  // The mask register reads back; the command port gives the request register.
  return (port & 1) ? controller.mask : controller.request;
}

void Pic::Out(uint16_t port, uint8_t value) {
  Controller& controller = port >= 0xA0 ? slave_ : master_;
  if (port & 1)
    controller.mask = value;
  else if ((value & 0x18) == 0)  // operation command word 2: the end-of-interrupt commands
    EndOfInterrupt(controller, value & 0xE7);
  // An end or an unmasking may let a waiting request through; inside a
  // handler it waits until the handler returns.
  RunPending();
}

}  // namespace zeb::platform
