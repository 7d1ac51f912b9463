// The standard questions on Windows: a four-button overwrite question and a masked password
// box built from in-memory templates, and the system's Abort/Retry/Ignore message box.
#include "platform/dialogs.h"

#include <windows.h>

#include "platform/win32/dialog_template.h"
#include "platform/win32/wide.h"

namespace parcelo::platform {

namespace {

// These IDs come back as dialog results and are told apart from IDYES and IDNO in AskOverwrite's
// switch, so they must not share their values.
constexpr WORD kIdNoToAll = 100;
constexpr WORD kIdYesToAll = 101;
constexpr WORD kIdIcon = 200;
constexpr WORD kIdPassword = 300;
const wchar_t kConfirmCaption[] = L"Confirm";
// IDI_QUESTION names the icon through the ANSI macro; the W function wants the wide form.
const wchar_t* const kQuestionIcon = MAKEINTRESOURCEW(32514);

// Per-dialog state handed to the dialog procedures through the creation parameter.
struct TPasswordState {
    std::wstring Text;
};

// Any WM_COMMAND ends the dialog with the sender's control ID, so the ID of the pressed button
// becomes the return value of DialogBoxIndirectParamW.
INT_PTR CALLBACK OverwriteProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SendDlgItemMessageW(dialog, kIdIcon, STM_SETICON,
                                reinterpret_cast<WPARAM>(LoadIconW(nullptr, kQuestionIcon)), 0);
            return TRUE;
        case WM_COMMAND:
            EndDialog(dialog, LOWORD(wParam));  // IDCANCEL for Esc and the close box
            return TRUE;
    }
    return FALSE;
}

// The state pointer arrives only with WM_INITDIALOG, so it is kept in DWLP_USER for the later
// WM_COMMAND.
INT_PTR CALLBACK PasswordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            const auto* state = reinterpret_cast<TPasswordState*>(lParam);
            SetDlgItemTextW(dialog, kIdPassword, state->Text.c_str());
            SetFocus(GetDlgItem(dialog, kIdPassword));
            return FALSE;  // the focus is set here
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                auto* state =
                    reinterpret_cast<TPasswordState*>(GetWindowLongPtrW(dialog, DWLP_USER));
                const HWND edit = GetDlgItem(dialog, kIdPassword);
                // One extra character is reserved for the terminating null that GetWindowTextW
                // writes; the string is then cut to the count actually copied.
                std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
                text.resize(static_cast<size_t>(
                    GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
                // The text is stored only on OK, so Cancel or the close box leaves the caller's
                // password unchanged.
                state->Text = text;
                EndDialog(dialog, IDOK);
            } else if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
            }
            return TRUE;
    }
    return FALSE;
}

}  // namespace

TOverwriteAnswer AskOverwrite(const std::string& text) {
    win32::TDialogTemplate t(kConfirmCaption, 262, 84);
    // The icon control starts empty and receives the question icon in OverwriteProc's
    // WM_INITDIALOG; 0xFFFF marks the text control, which is never addressed by ID.
    t.AddItem(win32::kStaticClass, L"", SS_ICON, 8, 8, 20, 20, kIdIcon);
    t.AddItem(win32::kStaticClass, win32::AnsiToWide(text), SS_LEFT | SS_EDITCONTROL | SS_NOPREFIX,
              36, 8, 218, 48, 0xFFFF);
    const struct {
        const wchar_t* Text;
        WORD Id;
    } buttons[] = {{L"&Yes", IDYES},
                   {L"&No", IDNO},
                   {L"N&o to All", kIdNoToAll},
                   {L"Yes to &All", kIdYesToAll}};
    // The buttons are 58 units wide and spaced 62 apart, so they start at x = 8, 70, 132 and 194;
    // the last one ends at 252, inside the 262-unit width.
    short x = 8;
    for (const auto& b : buttons) {
        t.AddItem(win32::kButtonClass, b.Text,
                  (b.Id == IDYES ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP, x, 62, 58, 14,
                  b.Id);
        x += 62;
    }
    // Esc and the close box yield IDCANCEL, and a failed creation yields -1; both fall to the
    // default case and read as Closed.
    switch (DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), GetActiveWindow(),
                                    OverwriteProc, 0)) {
        case IDYES:
            return TOverwriteAnswer::Yes;
        case IDNO:
            return TOverwriteAnswer::No;
        case kIdNoToAll:
            return TOverwriteAnswer::NoToAll;
        case kIdYesToAll:
            return TOverwriteAnswer::YesToAll;
        default:
            return TOverwriteAnswer::Closed;
    }
}

// The password is both input and output: its current value fills the edit box, and it is replaced
// only when the user confirms with OK.
bool AskPassword(const std::string& caption, const std::string& prompt, std::string& password) {
    win32::TDialogTemplate t(win32::AnsiToWide(caption), 244, 64);
    t.AddItem(win32::kStaticClass, win32::AnsiToWide(prompt), SS_LEFT | SS_NOPREFIX, 7, 7, 230, 10,
              0xFFFF);
    t.AddItem(win32::kEditClass, L"", ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 20,
              230, 13, kIdPassword);
    t.AddItem(win32::kButtonClass, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 131, 42, 50, 14, IDOK);
    t.AddItem(win32::kButtonClass, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 187, 42, 50, 14,
              IDCANCEL);
    // The state lives on this stack frame for the whole modal call, so the pointer handed to
    // PasswordProc stays valid until DialogBoxIndirectParamW returns.
    TPasswordState state{win32::AnsiToWide(password)};
    const INT_PTR result =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), GetActiveWindow(), PasswordProc,
                                reinterpret_cast<LPARAM>(&state));
    if (result != IDOK) return false;
    password = win32::WideToAnsi(state.Text);
    return true;
}

// IDRETRY and IDIGNORE are mapped one to one; IDABORT and any other result, including 0 when the
// box cannot be shown, mean Abort.
TFailureAnswer AskFailureAction(const std::string& text) {
    switch (MessageBoxW(GetActiveWindow(), win32::AnsiToWide(text).c_str(), kConfirmCaption,
                        MB_ABORTRETRYIGNORE | MB_ICONQUESTION)) {
        case IDRETRY:
            return TFailureAnswer::Retry;
        case IDIGNORE:
            return TFailureAnswer::Ignore;
        default:
            return TFailureAnswer::Abort;
    }
}

}  // namespace parcelo::platform
