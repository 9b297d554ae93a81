/*
 * Programs the FM chip through port writes only: OplWrite sends a register number and a value to
 * the index and data ports at OplBasePort, or at OplBasePort+2 for registers 100h and up. The
 * other routines build register numbers from a base plus a per-voice offset, and voices 9 to 17
 * use that second bank. Those voices are reached only after OplInit sets OplVoiceCount to 18.
 * OplInit must run first, since OplWrite and the silence loops read the port and count it sets.
 */
#include "zeb/music/opl_driver.h"

#include <cctype>
#include <cstdlib>

#include "zeb/platform/pc_io.h"

namespace zeb {

using platform::InPort;
using platform::InPortRepeated;
using platform::OutPort;

uint16_t OplBasePort = 0x388;
uint16_t OplVoiceCount = 9;
uint16_t Opl3Mode = 0;
uint16_t BlasterPort = 0x220;

// Indexed in OplScaleLevel by a volume clamped to 127. Each entry is the factor, out of 128,
// applied to 63 minus an operator's level.
const uint8_t VolumeCurve[128] = {
    0,   1,   3,   5,   6,   8,   10,  11,  13,  14,  16,  17,  19,  20,  22,  23,  25,  26,  27,  29,  30,  32,
    33,  34,  36,  37,  39,  41,  43,  45,  47,  49,  50,  52,  54,  55,  57,  59,  60,  61,  63,  64,  66,  67,
    68,  69,  71,  72,  73,  74,  75,  76,  77,  79,  80,  81,  82,  83,  84,  84,  85,  86,  87,  88,  89,  90,
    91,  92,  92,  93,  94,  95,  96,  96,  97,  98,  99,  99,  100, 101, 101, 102, 103, 103, 104, 105, 105, 106,
    107, 107, 108, 109, 109, 110, 110, 111, 112, 112, 113, 113, 114, 114, 115, 115, 116, 117, 117, 118, 118, 119,
    119, 120, 120, 121, 121, 122, 122, 123, 123, 123, 124, 124, 125, 125, 126, 126, 127, 127};

namespace {

// Channel and operator offsets of the nine voices of one bank.
int ChannelOffset(int voice) { return voice < 9 ? voice : 0x100 + voice - 9; }

// A bank's operators lie in three groups of three, eight apart. Voice 4 gives 1 + 8 = 9 and voice
// 13 gives 100h + 9; the carrier is 3 higher, as OplWriteOperators adds.
int ModulatorOffset(int voice) {
  const int v = voice % 9;
  const int offset = v % 3 + 8 * (v / 3);
  return voice < 9 ? offset : 0x100 + offset;
}

}  // namespace

void ResetOplDriver() {
  OplBasePort = 0x388;
  OplVoiceCount = 9;
  Opl3Mode = 0;
  BlasterPort = 0x220;
}

// Only the low byte of reg goes to the index port, because the port pair chosen stands for the
// bank. The repeated reads of the index port pass time after the register write and after the
// value write.
void OplWrite(uint16_t reg, uint8_t value) {
  const uint16_t index = reg < 0x100 ? OplBasePort : static_cast<uint16_t>(OplBasePort + 2);
  OutPort(index, static_cast<uint8_t>(reg));
  InPortRepeated(index, 6);
  OutPort(static_cast<uint16_t>(index + 1), value);
  InPortRepeated(index, 36);
}

void OplWriteOperators(uint16_t base, int voice, uint8_t modulator, uint8_t carrier) {
  const int offset = ModulatorOffset(voice);
  OplWrite(static_cast<uint16_t>(base + offset), modulator);
  OplWrite(static_cast<uint16_t>(base + offset + 3), carrier);
}

void OplWriteChannel(uint16_t base, int voice, uint8_t value) {
  OplWrite(static_cast<uint16_t>(base + ChannelOffset(voice)), value);
}

// Frequency 2AEh, block 4 and keyOn 1 give A0h = AEh and B0h = 10h | 2 | 20h = 32h. Frequency must
// stay below 400h and block below 8, or their bits spill into the neighbouring fields.
void OplSetFrequency(int voice, uint16_t frequency, uint8_t block, int keyOn) {
  OplWriteChannel(0xA0, voice, static_cast<uint8_t>(frequency));
  OplWriteChannel(0xB0, voice, static_cast<uint8_t>((block * 4) | (frequency / 256) | (keyOn * 32)));
}

// Keeps the top two bits and rescales the low six; volume 0 always yields 63. Level 10h at volume
// 127 gives 63 - ((47 * 127) >> 7) = 63 - 46 = 17.
uint8_t OplScaleLevel(uint8_t level, int volume) {
  const int v = volume > 127 ? 127 : volume;
  const int a = level & 0x3F;
  return static_cast<uint8_t>((level & 0xC0) | (63 - (((63 - a) * VolumeCurve[v]) >> 7)));
}

void OplSetVolume(int voice, const OplVoiceRecord& record, int volume) {
  const uint8_t* r = record.bytes;
  const uint8_t carrier = OplScaleLevel(r[12], volume) | r[11];
  // The modulator is scaled only when bit 0 of record byte 6 is set; that byte is also what goes
  // to C0h. Otherwise its level byte is written unchanged.
  const uint8_t modulator = r[4] | ((r[6] & 1) ? OplScaleLevel(r[5], volume) : r[5]);
  OplWriteOperators(0x40, voice, modulator, carrier);
}

void OplSetPan(int voice, const OplVoiceRecord& record, int pan) {
  // Pan from -36 to 36 keeps both bits, as OplLoadVoice sets them; beyond either end only one bit
  // remains.
  uint8_t stereo = 0x30;
  if (pan < -36) stereo = 0x10;
  if (pan > 36) stereo = 0x20;
  OplWriteChannel(0xC0, voice, record.bytes[6] | stereo);
}

void OplLoadVoice(int voice, const OplVoiceRecord& record) {
  const uint8_t* r = record.bytes;
  OplWriteOperators(0x40, voice, 0x3F, 0x3F);
  OplWriteOperators(0x20, voice, r[0], r[7]);
  OplWriteOperators(0x60, voice, r[1], r[8]);
  OplWriteOperators(0x80, voice, r[2], r[9]);
  OplWriteOperators(0xE0, voice, r[3], r[10]);
  OplWriteChannel(0xC0, voice, r[6] | 0x30);
}

void OplInit(uint16_t port, int opl3Mode) {
  // Port and mode are set before the first write because OplWrite reads OplBasePort, and 104h and
  // 105h go to the second port pair.
  OplBasePort = port;
  Opl3Mode = static_cast<uint16_t>(opl3Mode);
  if (opl3Mode) {
    OplVoiceCount = 18;
    OplWrite(0x105, 1);
    OplWrite(0x104, 0);
  } else {
    OplVoiceCount = 9;
  }
  OplWrite(0x01, 0x20);
  OplWrite(0x08, 0x40);
  OplWrite(0xBD, 0);
  for (int voice = 0; voice < OplVoiceCount; ++voice) {
    OplWriteOperators(0x40, voice, 0x3F, 0x3F);
    OplWriteChannel(0xB0, voice, 0);
  }
}

void OplShutdown() {
  for (int voice = 0; voice < OplVoiceCount; ++voice) {
    OplWriteOperators(0x40, voice, 0x3F, 0x3F);
    OplWriteChannel(0xB0, voice, 0);
  }
  if (Opl3Mode) {
    OplWrite(0x105, 0);
    OplWrite(0x104, 0);
  }
  OplWrite(0x01, 0x20);
  OplWrite(0x08, 0);
  OplWrite(0xBD, 0);
}

int DetectOpl(uint16_t port) {
  // OplWrite always uses OplBasePort, so the probe swaps in the port and restores it. The result
  // is 1 only when the status bits read 0 first and C0h after the 511 reads.
  const uint16_t savedPort = OplBasePort;
  OplBasePort = port;
  OplWrite(0x04, 0x60);
  OplWrite(0x04, 0x80);
  const uint8_t s1 = InPort(port) & 0xE0;
  OplWrite(0x02, 0xFF);
  OplWrite(0x04, 0x21);
  InPortRepeated(port, 511);
  const uint8_t s2 = InPort(port) & 0xE0;
  OplWrite(0x04, 0x60);
  OplWrite(0x04, 0x80);
  OplBasePort = savedPort;
  return s1 == 0 && s2 == 0xC0;
}

int DetectMixer(uint16_t port) {
  const uint16_t index = static_cast<uint16_t>(port + 4);
  const uint16_t data = static_cast<uint16_t>(port + 5);
  OutPort(index, 0x26);
  const uint8_t old = InPort(data);
  OutPort(index, 0x26);
  OutPort(data, old ^ 0xAA);
  OutPort(index, 0x26);
  const uint8_t first = InPort(data);
  OutPort(index, 0x26);
  OutPort(data, old ^ 0x44);
  OutPort(index, 0x26);
  const uint8_t second = InPort(data);
  OutPort(index, 0x26);
  OutPort(data, old);
  // If the register keeps the bits under EEh, first is old ^ AAh and second is old ^ 44h, so both
  // sides reduce to old & EEh. The old value is written back first.
  return ((first & 0xEE) ^ 0xAA) == ((second & 0xEE) ^ 0x44);
}

int DetectOpl3(uint16_t port) {
  return DetectOpl(port) && DetectMixer(port) && !DetectOpl(static_cast<uint16_t>(port + 2));
}

int ReadBlaster(uint16_t* basePort, int* interrupt, int* dmaChannel, int* cardType) {
  const char* text = std::getenv("BLASTER");
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p != 0) {
    const char letter = *p;
    char* end = nullptr;
    if (letter == 'A') {
      const unsigned long value = std::strtoul(p + 1, &end, 16);
      if (basePort != nullptr && end > p + 1) *basePort = static_cast<uint16_t>(value);
    } else if (letter == 'D' || letter == 'I' || letter == 'T') {
      // Base 0 accepts 0x hex and leading-zero octal, while A is always hex. For "A220 I5 D1" this
      // gives port 220h, interrupt 5 and DMA 1.
      const long value = std::strtol(p + 1, &end, 0);
      int* place = letter == 'D' ? dmaChannel : letter == 'I' ? interrupt : cardType;
      if (place != nullptr && end > p + 1) *place = static_cast<int>(value);
    }
    // Moves past the digits when some were read, else one character on, so spaces and other
    // letters are skipped.
    p = end != nullptr && end > p + 1 ? end : p + 1;
  }
  return 1;
}

int DetectMusicHardware() {
  ReadBlaster(&BlasterPort, nullptr, nullptr, nullptr);
  if (!DetectOpl(0x388)) return -1;
  return DetectOpl3(BlasterPort);
}

}  // namespace zeb
