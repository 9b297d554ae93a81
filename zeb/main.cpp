// ZEB: a resource tool for the WAD files of Doom, Doom II and Heretic.
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "zeb/core/startup.h"
#include "zeb/platform/audio_output.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/presenter_factory.h"

int main(int argc, char** argv) {
  // Audio first: its libraries may print to stderr, which the terminal
  // presenter holds back once it has the screen.
  zeb::platform::StartAudio();
  std::unique_ptr<zeb::platform::Presenter> presenter = zeb::platform::MakeInteractivePresenter();
  zeb::platform::Pc().SetPresenter(presenter.get());
  std::vector<std::string> arguments(argv + 1, argv + argc);
  int status = zeb::ZebMain(arguments);
  zeb::platform::Pc().SetPresenter(nullptr);
  presenter.reset();
  zeb::platform::StopAudio();
  return status;
}
