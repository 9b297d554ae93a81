// Where the machine's sound goes: an SDL2 audio device, or, without one, a
// thread that takes the sound at the pace of the wall clock and drops it,
// or nothing at all (the virtual clock of tests and offline rendering). A
// recording to ZEB_AUDIO_FILE takes the same sound in every case
// (PcHardware::PowerOn). With a device or the pacer, the thread that takes
// the sound drives emulated time (pc_hardware.h).
#pragma once

namespace zeb::platform {

// For a run with a person: nothing is opened yet, waits follow the wall
// clock, and the first sound played (PcHardware::StartPlayback) opens the
// SDL2 device, or starts the pacer when there is none; either stays for the
// rest of the run. ZEB_CLOCK=virtual keeps the virtual clock throughout.
void StartAudioWhenPlayed();
// Opens the device now, or starts the pacer without one.
void StartAudio();
// A pacer thread at speed times real time, without a device (tests).
void StartPacedAudio(double speed);
// Closes the device or stops the pacer; the virtual clock takes over.
void StopAudio();
// From a signal handler: the audio thread outputs silence from now on and
// runs nothing of the machine any more.
void SilenceAudioFromSignal();

}  // namespace zeb::platform
