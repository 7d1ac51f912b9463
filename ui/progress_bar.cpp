/*
 * Drives a Win32 progress bar with a range from 0 to a settable maximum. A new bar starts with a
 * maximum of 100.
 */
#include "ui/progress_bar.h"

#include <commctrl.h>

namespace parcelo::ui {

void ProgressBar::Create(Container& parent, const Rect& bounds, bool smooth) {
    CreateHandle(parent, bounds, {PROGRESS_CLASSW, WS_VISIBLE | (smooth ? PBS_SMOOTH : 0u)});
    // The range is set with the 32-bit message, with a minimum of 0 and a maximum of 100.
    SetMax(100);
}

int ProgressBar::Position() const {
    return static_cast<int>(SendMessageW(Handle(), PBM_GETPOS, 0, 0));
}

void ProgressBar::SetPosition(int position) {
    SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

int ProgressBar::Max() const {
    // With FALSE as wParam, PBM_GETRANGE returns the upper limit of the range.
    return static_cast<int>(SendMessageW(Handle(), PBM_GETRANGE, FALSE, 0));
}

void ProgressBar::SetMax(int max) { SendMessageW(Handle(), PBM_SETRANGE32, 0, max); }

}  // namespace parcelo::ui
