#include "zeb/platform/presenter_factory.h"

#include "zeb/platform/stream_presenter.h"

namespace zeb::platform {

std::unique_ptr<Presenter> MakeInteractivePresenter() { return std::make_unique<StreamPresenter>(); }

}  // namespace zeb::platform
