// What the program sees of the PC's hardware beyond the screen and the
// keyboard: the I/O ports, the interrupt vectors and the BIOS data area.
// Devices (timer, interrupt controllers, real-time clock, Sound Blaster,
// FM chip, mixer) answer behind these calls; the program never includes a
// device header.
//
// Interrupt handlers may run on the audio thread while the main program
// runs. Every call here is safe from both sides: port access and handler
// execution are serialised by the platform, as the CPU serialised them.
#pragma once

#include <cstdint>

namespace zeb::platform {

// --- ISA bus; a port nothing answers reads FFh ---
uint8_t InPort(uint16_t port);
// The port read times times in a row, as a program's delay loop on a status
// port reads it (each read costs its time); the last value read.
uint8_t InPortRepeated(uint16_t port, int times);
void OutPort(uint16_t port, uint8_t value);
uint16_t InPortWord(uint16_t port);
void OutPortWord(uint16_t port, uint16_t value);

// --- interrupt vectors ---
// A handler is a plain function, as an interrupt routine was; it ends the
// interrupt itself (end-of-interrupt to port 20h, and A0h for IRQ 8 to 15).
using InterruptHandler = void (*)();
// The handler installed on the vector now; the BIOS's own at power-on.
InterruptHandler GetVector(int number);
void SetVector(int number, InterruptHandler handler);

// --- BIOS data area, segment 0040h ---
uint8_t GetBiosDataByte(uint16_t offset);
void SetBiosDataByte(uint16_t offset, uint8_t value);

}  // namespace zeb::platform
