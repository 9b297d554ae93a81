// Chooses the presenter for an interactive run.
#pragma once

#include <memory>

#include "zeb/platform/presenter.h"

namespace zeb::platform {

// The terminal presenter when standard input and output are a terminal, the
// stream presenter (keys as bytes from standard input) otherwise.
std::unique_ptr<Presenter> MakeInteractivePresenter();

}  // namespace zeb::platform
