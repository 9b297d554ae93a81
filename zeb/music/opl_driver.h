// Register-level driver of the FM music chip: an OPL2 at 388h, or the OPL3
// of the Sound Blaster named by BLASTER. Detection, reset, voice programming,
// volume, stereo position, frequency and silence; all by port I/O.
#pragma once

#include <cstdint>

namespace zeb {

// The image of one two-operator voice, as the instrument bank stores it.
struct OplVoiceRecord {
  uint8_t bytes[16];
};

extern uint16_t OplBasePort;
extern uint16_t OplVoiceCount;
extern uint16_t Opl3Mode;
extern uint16_t BlasterPort;

extern const uint8_t VolumeCurve[128];

void OplWrite(uint16_t reg, uint8_t value);
void OplWriteOperators(uint16_t base, int voice, uint8_t modulator, uint8_t carrier);
void OplWriteChannel(uint16_t base, int voice, uint8_t value);
void OplSetFrequency(int voice, uint16_t frequency, uint8_t block, int keyOn);
uint8_t OplScaleLevel(uint8_t level, int volume);
void OplLoadVoice(int voice, const OplVoiceRecord& record);
void OplSetVolume(int voice, const OplVoiceRecord& record, int volume);
void OplSetPan(int voice, const OplVoiceRecord& record, int pan);
void OplInit(uint16_t port, int opl3Mode);
void OplShutdown();

int DetectOpl(uint16_t port);
int DetectMixer(uint16_t port);
int DetectOpl3(uint16_t port);
// Parses BLASTER; results go only where a place is given. 1 if it exists.
int ReadBlaster(uint16_t* basePort, int* interrupt, int* dmaChannel, int* cardType);
// -1 no chip at 388h; 1 OPL3 at BlasterPort; 0 OPL2 only.
int DetectMusicHardware();

// Puts the driver state back to its start values (program entry).
void ResetOplDriver();

}  // namespace zeb
