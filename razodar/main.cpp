// razodar: shows the PCX files a pattern names, one per key press.
#include <cstdlib>

#include "razodar/machine.h"
#include "razodar/pcx_viewer.h"

int main(int argc, char** argv) {
  std::unique_ptr<razodar::Presenter> presenter = razodar::MakePresenter();
  const char* screenshots = std::getenv("RAZODAR_SCREENSHOT");
  razodar::Machine machine(*presenter, screenshots != nullptr ? screenshots : "");
  razodar::PcxViewer viewer(machine);
  return viewer.ShowPcxFiles(argc, argv);
}
