// The system's standard cursors by their IDC_ numbers (the IDC_ macros are ANSI typed).
#pragma once

#include <windows.h>

namespace parcelo::ui {

inline HCURSOR SystemCursor(LPCSTR idc) {
    return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(idc));
}

}  // namespace parcelo::ui
