// Shared set-up of the fuzz targets: the work buffers, and a private folder
// as current directory where each input becomes a file the readers open.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "zeb/core/globals.h"
#include "zeb/ui/line_editor.h"

namespace zeb::fuzz {

inline void PrepareWorkspace() {
  // In memory when possible: every input is written as a file.
  char folder[] = "/dev/shm/zeb-fuzz-XXXXXX";
  if (access("/dev/shm", W_OK) != 0) std::strcpy(folder, "/tmp/zeb-fuzz-XXXXXX");
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
  static std::string workspace = folder;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(workspace, ignored);
  });
  WorkBufferA.assign(kWorkBufferSize, 0);
  WorkBufferB.assign(kWorkBufferSize, 0);
  CopyBuffer.assign(kCopyBufferSize, 0);
}

// Writes the input to name and makes it the file the readers open.
inline void InputAsFile(const char* name, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
  std::memset(SelectedFileName, 0, sizeof SelectedFileName);
  std::strncpy(SelectedFileName, name, sizeof SelectedFileName - 1);
}

inline bool FileExists(const char* name) { return access(name, F_OK) == 0; }

}  // namespace zeb::fuzz
