// The viewer's PCX decoder on arbitrary files, drawing into its VGA, then
// shown and read back as the program shows a picture before its key wait.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "razodar/machine.h"
#include "razodar/pcx_viewer.h"

namespace {

std::string g_workspace;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Each input becomes a file in a private folder, in memory when possible.
  char folder[] = "/dev/shm/razodar-fuzz-XXXXXX";
  if (access("/dev/shm", W_OK) != 0) std::strcpy(folder, "/tmp/razodar-fuzz-XXXXXX");
  if (mkdtemp(folder) == nullptr) std::abort();
  g_workspace = folder;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_workspace, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = g_workspace + "/F.PCX";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
  // One machine for every input, as one run of the program keeps it from
  // file to file; its screen storage is reused.
  static razodar::Presenter presenter;
  static razodar::Machine machine(presenter);
  razodar::PcxViewer viewer(machine);
  uint8_t palette[768] = {};
  if (viewer.LoadPcx(path.c_str(), palette) == razodar::kPcxOk) {
    viewer.LoadDac(palette);
    viewer.ShowDrawPage(1);
    machine.WaitKey();
  }
  return 0;
}
