// ZEB: a resource tool for the WAD files of Doom, Doom II and Heretic.
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "zeb/app/startup.h"
#include "zeb/platform/audio_output.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/presenter_factory.h"

int main(int argc, char** argv) {
  // A write past the file-size limit then fails like one on a full disk, and
  // the batch operations put the files back instead of dying half-way.
  signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // Batch runs and the help play nothing; the browser opens the audio
  // device only when something is first played.
  if (zeb::ReachesBrowser(arguments)) zeb::platform::StartAudioWhenPlayed();
  std::unique_ptr<zeb::platform::Presenter> presenter = zeb::platform::MakeInteractivePresenter();
  zeb::platform::Pc().SetPresenter(presenter.get());
  int status = zeb::ZebMain(arguments);
  zeb::platform::Pc().SetPresenter(nullptr);
  presenter.reset();
  zeb::platform::StopAudio();
  return status;
}
