// The two interrupt controllers (8259A, master at 20h/21h, slave at A0h/A1h
// on the master's line 2) and the interrupt vector table. IRQ 0-7 run the
// handlers of vectors 08h-0Fh, IRQ 8-15 those of 70h-77h.
//
// A device raises its line with Raise. The handler runs at once when the line
// is unmasked and no interrupt of the same or higher priority is in service;
// otherwise the request waits (one per line, as on the chip) until an
// end-of-interrupt or an unmasking lets it through. Handlers do not nest: a
// request raised while a handler runs waits until it returns, as with the
// CPU's interrupt flag cleared. A vector without a handler is ended here.
#pragma once

#include <cstdint>

#include "zeb/platform/pc_io.h"
#include "zeb/platform/port_bus.h"

namespace zeb::platform {

class Pic : public PortDevice {
 public:
  explicit Pic(PortBus& bus);
  ~Pic() override;

  void Raise(int irq);

  InterruptHandler vectors[256] = {};
  // The masks the BIOS leaves: the timer and the cascade line open, the
  // real-time clock closed until a program opens it.
  void Reset();

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

 private:
  struct Controller {
    uint8_t request = 0;
    uint8_t inService = 0;
    uint8_t mask = 0;
  };
  bool MayRun(int irq) const;
  void RunPending();
  void EndOfInterrupt(Controller& controller, uint8_t command);

  PortBus& bus_;
  Controller master_, slave_;
  bool inHandler_ = false;
};

}  // namespace zeb::platform
