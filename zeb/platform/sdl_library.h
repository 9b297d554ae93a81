// The few functions of SDL2 that the audio output uses, looked up at run time
// in the shared library. Linking SDL2 would load it and the fifty libraries
// it needs at every start, batch runs and the help included; opened here, it
// costs only the runs that play something.
#pragma once

#include <SDL.h>

namespace zeb::platform {

struct SdlAudioLibrary {
  SDL_bool (*SetHint)(const char* name, const char* value);
  int (*InitSubSystem)(Uint32 flags);
  void (*QuitSubSystem)(Uint32 flags);
  SDL_AudioDeviceID (*OpenAudioDevice)(const char* device, int isCapture, const SDL_AudioSpec* desired,
                                       SDL_AudioSpec* obtained, int allowedChanges);
  void (*CloseAudioDevice)(SDL_AudioDeviceID device);
  void (*PauseAudioDevice)(SDL_AudioDeviceID device, int pauseOn);
};

// Opens SDL2 on the first call; nullptr when the library or one of the
// functions is missing (then there is no device). The library stays loaded:
// its threads may outlive a closed device.
const SdlAudioLibrary* LoadSdlAudio();

}  // namespace zeb::platform
