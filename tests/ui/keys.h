// Keys for in-process window tests: posted to the control that has the focus and handled by
// the application's message loop, as a user's key presses are.
#pragma once

#include <windows.h>

#include "ui/application.h"

namespace parcelo::testing {

// Presses and releases `key` on `control`, then handles the messages.
inline void PressKey(ui::Application& app, HWND control, WPARAM key) {
    PostMessageW(control, WM_KEYDOWN, key, 0);
    PostMessageW(control, WM_KEYUP, key, 0);
    app.ProcessMessages();
}

// Holds Shift down for the keys pressed while it lives.
class ShiftHeld {
  public:
    ShiftHeld() { Set(true); }
    ~ShiftHeld() { Set(false); }
    ShiftHeld(const ShiftHeld&) = delete;
    ShiftHeld& operator=(const ShiftHeld&) = delete;

  private:
    static void Set(bool down) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }
};

}  // namespace parcelo::testing
