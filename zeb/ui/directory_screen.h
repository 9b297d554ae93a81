// The resource directory screen: frame, texts, list and status panel.
#pragma once

namespace zeb {

void DrawDirectoryScreen();
void DrawDirectoryList();

}  // namespace zeb
