// Screen resolution of windows. Forms are laid out at 96 dots per inch (the design
// resolution) and scaled to the resolution of the monitor their window is on; the calls of
// newer Windows are looked up at run time, so the programs still start on Windows 7.
#pragma once

#include <windows.h>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace parcelo::ui {

inline constexpr int kDesignDpi = 96;

// `value` (at 96 dots per inch) at `dpi`.
inline int ScaleToDpi(int value, int dpi) { return MulDiv(value, dpi, kDesignDpi); }

// The resolution of the screen the process was started for (the system's).
int ScreenDpi();
// The resolution of the monitor `window` is on (Windows 10 1607 on), else the screen's.
int WindowDpi(HWND window);
// The window rectangle (at 0, 0) around a client area of `width` by `height` at `dpi`.
RECT FrameForClient(int width, int height, DWORD style, DWORD exStyle, int dpi);

}  // namespace parcelo::ui
