/*
 * Shows the engine's failure text in an Abort/Retry/Ignore message box through the application's
 * message service and maps the button pressed onto the engine's failure actions.
 */
#include "ui/failure_question.h"

#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/text.h"

namespace parcelo::ui {
namespace {

// The engine's own failure question is captioned so.
constexpr char kFailureCaption[] = "Confirm";

}  // namespace

TZAAction AskFailure(Application& app, HWND owner, const std::string& text) {
    // The engine's ANSI text is converted with FromAnsi before the message service shows it.
    switch (app.Messages().ShowMessageBox(owner, FromAnsi(text), kFailureCaption,
                                          MB_ABORTRETRYIGNORE | MB_ICONQUESTION)) {
        case IDRETRY:
            return fxaRetry;
        case IDIGNORE:
            return fxaIgnore;
        default:
            return fxaAbort;
    }
}

}  // namespace parcelo::ui
