#include "zeb/platform/presenter_factory.h"

#include <unistd.h>

#include "zeb/platform/stream_presenter.h"
#include "zeb/platform/terminal_presenter.h"

namespace zeb::platform {

std::unique_ptr<Presenter> MakeInteractivePresenter() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return std::make_unique<TerminalPresenter>();
  return std::make_unique<StreamPresenter>();
}

}  // namespace zeb::platform
