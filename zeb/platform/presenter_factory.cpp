#include "zeb/platform/presenter_factory.h"

#include <fcntl.h>
#include <unistd.h>

#include "zeb/platform/stream_presenter.h"
#include "zeb/platform/terminal_presenter.h"

namespace zeb::platform {

std::unique_ptr<Presenter> MakeInteractivePresenter() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return std::make_unique<TerminalPresenter>();
  // Keys from a terminal with the output going elsewhere ("zeb > log"): the
  // screen is drawn on the controlling terminal, the console text goes to
  // the output as usual.
  if (isatty(STDIN_FILENO)) {
    int terminal = open("/dev/tty", O_WRONLY | O_CLOEXEC);
    if (terminal >= 0) return std::make_unique<TerminalPresenter>(terminal);
  }
  return std::make_unique<StreamPresenter>();
}

}  // namespace zeb::platform
