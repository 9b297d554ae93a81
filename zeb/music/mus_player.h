// The MUS score interpreter: the clock interrupt that runs the score, the
// event groups, voice allocation, pitch, volume and pan. The score belongs
// to the player from LoadScore until StopMusic.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "zeb/platform/dos_file.h"

namespace zeb {

extern std::vector<uint8_t> MusScore;
// Next event in MusScore; null once the score has ended. The clock interrupt
// writes it, the main program only reads it.
extern std::atomic<const uint8_t*> ScorePointer;
extern uint8_t UseOpl3;

// Reads a MUS resource (or a MIDI file, converted) from the file: 0 or -1.
int LoadScore(platform::DosFile& file);
void PlayScore();
int StartMusicTimer();
void StopMusicTimer();
void RtcHandler();
void MusicStep();

// Music clock interrupts run so far for the current piece; for tests.
uint32_t MusicClock();

// Player state back to its program-start values.
void ResetMusicPlayer();

}  // namespace zeb
