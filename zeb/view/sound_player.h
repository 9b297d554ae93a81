// Digitised sounds through the Sound Blaster: one sample per timer
// interrupt, sent to the DSP's direct output. The game's sound format: a
// little-endian header of format (16 bits), sample rate (16 bits) and sample
// count (32 bits), then the unsigned 8-bit samples.
#pragma once

#include <atomic>
#include <cstdint>

namespace zeb {

constexpr int kSoundHeaderBytes = 8;
// Bytes of 127 behind the samples, for interrupts that come after the last.
constexpr int kSoundTailBytes = 100;

// 0 none, 1 DSP write timeout, 2 DSP reset failed. Written by the timer
// interrupt as well as by the program, hence atomic.
extern std::atomic<int16_t> SoundError;

// Timer reload that paces a sound at its own rate; a rate of 0 plays at 11025 Hz.
uint16_t SoundReload(uint16_t rate);
// Writes a reload to timer channel 0 (port 40h, low byte then high byte).
void SetTimerReload(uint16_t reload);
// The "Playing sound resource..." box of every sound played.
void DrawSoundBox();

// Plays count samples from samples (followed by the tail) with the system
// timer at reload meanwhile; a key ends it early and is consumed. Returns
// SoundError.
int16_t PlayDigitised(const uint8_t* samples, uint32_t count, uint16_t reload);
void ResetDsp();
void WriteDsp(uint8_t value);
// Installed on interrupt 08h while a sound plays.
void SampleHandler();

}  // namespace zeb
