// The order in which Tab and Shift+Tab visit the controls of a form.
//
// It is the order the controls were made in, as in the forms this layer models: every control
// takes the next number from its form when it is made, and a page (a window marked
// WS_EX_CONTROLPARENT, such as a tab sheet) takes its controls into the order at its own place.
// The windows' stacking order plays no part, so tab sheets can lie over their tab control and
// still come after it.
#pragma once

#include <windows.h>

#include <vector>

namespace parcelo::ui {

// Every window below `root`, pages opened up in place, in tab order; hidden and disabled
// windows included.
std::vector<HWND> TabOrder(HWND root);

// Whether `window` takes the focus from Tab: it has WS_TABSTOP, is visible, and it and every
// window above it up to `root` are enabled.
bool IsTabStop(HWND root, HWND window);

// The next (or, `backward`, the previous) tab stop after `from`, going round at the end;
// `from` may be a window inside a control (the edit box of a combo box) or null (the search
// then starts before the first window). Null when the form has no tab stop.
HWND NextTabStop(HWND root, HWND from, bool backward);

}  // namespace parcelo::ui
