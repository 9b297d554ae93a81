/*
 * Opens the SDL2 shared library once and looks up the audio functions into a static table, which
 * LoadSdlAudio hands out, or nullptr where any step failed.
 */
#include "zeb/platform/sdl_library.h"

#include <dlfcn.h>

namespace zeb::platform {

namespace {

constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

bool Load(SdlAudioLibrary& sdl) {
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  // The chain stops at the first missing function, and the whole table is then refused.
  return Find(library, "SDL_SetHint", sdl.SetHint) && Find(library, "SDL_InitSubSystem", sdl.InitSubSystem) &&
         Find(library, "SDL_QuitSubSystem", sdl.QuitSubSystem) &&
         Find(library, "SDL_OpenAudioDevice", sdl.OpenAudioDevice) &&
         Find(library, "SDL_CloseAudioDevice", sdl.CloseAudioDevice) &&
         Find(library, "SDL_PauseAudioDevice", sdl.PauseAudioDevice);
}

}  // namespace

const SdlAudioLibrary* LoadSdlAudio() {
  static SdlAudioLibrary sdl{};
  // The static initializer runs Load only at the first call; a failure is never retried.
  static const bool loaded = Load(sdl);
  return loaded ? &sdl : nullptr;
}

}  // namespace zeb::platform
