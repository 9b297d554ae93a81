// The "Program Setup" screen.
#pragma once

namespace zeb {

void SetupScreen();

}  // namespace zeb
