// The archive engine's failure question (Abort / Retry / Ignore), asked the same way by every
// window that runs the engine: the builder while it makes a setup program, the stubs while they
// install.
#pragma once

#include <windows.h>

#include <string>

#include "archive/core/types.h"

namespace parcelo::ui {

class Application;

// Asks `text` (ANSI) in a message box owned by `owner` through the application's dialogs and
// returns the user's answer: Retry, Ignore, or Abort for anything else (the box closed).
TZAAction AskFailure(Application& app, HWND owner, const std::string& text);

}  // namespace parcelo::ui
