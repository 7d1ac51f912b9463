/*
 * Runs the program's message loop and routes each message through the keyboard handling of its
 * root form before normal dispatch. Run owns the loop. ProcessMessages empties the queue from
 * inside long work and hands a quit request on by posting it again. FormDestroyed ends Run by
 * posting a quit when the main form's window goes. Error boxes go through Messages(), so dialogs
 * installed by a test receive them instead of real message boxes.
 */
#include "ui/application.h"

#include <commctrl.h>

#include "ui/cursors.h"
#include "ui/form.h"
#include "ui/text.h"

namespace parcelo::ui {

Application::Application(HINSTANCE instance) : instance_(instance) {
    // Loads the common control classes before any form creates its controls.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS |
                                             ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    Form::RegisterClasses(instance_);
}

void Application::Run(Form& mainForm) {
    mainForm_ = &mainForm;
    mainForm.Show();
    MSG msg;
    while (!terminated_ && GetMessageW(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
    terminated_ = true;
}

void Application::ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            // The WM_QUIT removed here would otherwise be lost, so it is posted again with its
            // exit code for the outer loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        Dispatch(msg);
    }
}

void Application::DiscardInput() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}

void Application::Dispatch(MSG& msg) {
    // Keyboard handling belongs to the top-level window, so a message for a child control is
    // routed by its root form; thread messages have no window and skip it.
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (Form* form = root ? Form::FromHandle(root) : nullptr) {
        // A message that the form or the dialog manager consumed must not be translated and
        // dispatched again.
        if (form->HandleKey(msg) || IsDialogMessageW(root, &msg)) return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void Application::ShowException(const std::exception& error) noexcept {
    // Converting the text or showing the box (possibly a test's dialog) can throw, and this method
    // is noexcept.
    try {
        Messages().ShowMessageBox(GetActiveWindow(), FromAnsi(error.what()), title_,
                                  MB_OK | MB_ICONERROR);
    } catch (...) {
        // Nothing may leave the error box: it is the last stop of every failure.
    }
}

void Application::ShowUnknownException() noexcept {
    // A local std::exception subclass lets the unknown case reuse ShowException with a fixed
    // message.
    struct Unknown : std::exception {
        const char* what() const noexcept override { return "Unknown error"; }
    };
    ShowException(Unknown{});
}

void Application::SetBusyCursor(bool busy) {
    busy_ = busy;
    // This sets the cursor now; while busy_ holds, Container::SetCursorFor keeps the hourglass on
    // later WM_SETCURSOR.
    SetCursor(SystemCursor(busy ? IDC_WAIT : IDC_ARROW));
}

void Application::FormDestroyed(Form& form) {
    // Other forms closing leave the loop running; only the main form's destruction posts the quit
    // that ends Run.
    if (&form != mainForm_) return;
    mainForm_ = nullptr;
    PostQuitMessage(0);
}

}  // namespace parcelo::ui
