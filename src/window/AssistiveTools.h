#pragma once

namespace tallowmere {

// Teaches Qt how assistive tools see the window's own widgets: the main window is a frame, the
// file list a list of rows, the progress bar a bar that shows its caption and offers no
// action. Safe to call more than once; call it before the first window is built.
void installAssistiveToolInterfaces();

} // namespace tallowmere
