// The one seam through which forms show modal dialogs: message boxes (MessageService) and, in
// the programs that open files, the common open and save dialogs too (DialogService). The
// application shows the real message boxes and FileDialog::Execute the real file dialogs
// (SystemDialogs); tests install a scripted DialogService that records each request and returns
// queued answers.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace parcelo::ui {

enum class FileDialogKind { kOpen, kSave };

// Settings and result of one common file dialog. Texts and paths are UTF-8.
struct FileDialog {
    FileDialogKind kind = FileDialogKind::kOpen;
    std::string title;
    std::string filter;            // "Description|*.ext|Description|*.a;*.b", pairs split by '|'
    std::string defaultExtension;  // without the point ("pcl"); appended when none is typed
    std::string initialFolder;
    std::string fileName;      // in: the proposed name; out: the (first) chosen path
    bool multiSelect = false;  // several files may be chosen (open dialogs)
    bool hideReadOnly = true;  // no "open as read-only" check box
    bool resizable = true;
    std::vector<std::string> files;  // out: every chosen path, in the order the dialog gives

    // Shows the dialog through the application's seam; true when the user confirmed.
    bool Execute(class Application& app, HWND owner);
};

class MessageService {
  public:
    virtual ~MessageService() = default;
    // Shows a message box (MessageBoxW flags in `type`) and returns the button pressed (IDOK...).
    virtual int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                               UINT type) = 0;
};

// Kept apart from the message boxes so that a program that never opens a file (an installer
// stub, the uninstaller) does not carry the file dialogs' code.
class DialogService : public MessageService {
  public:
    // Shows `dialog` owned by `owner`. On confirmation fills dialog.fileName and dialog.files
    // and returns true; on cancel returns false and leaves them as they were.
    virtual bool RunFileDialog(HWND owner, FileDialog& dialog) = 0;
};

// The real message boxes: MessageBoxW.
class SystemMessages : public MessageService {
  public:
    int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                       UINT type) override;
};

// The real dialogs: GetOpenFileNameW / GetSaveFileNameW (Explorer style) and MessageBoxW.
// Any choice the dialog allows comes back whole: a multi-selection dialog grows its result
// buffer while it is open, and a dialog whose result did not fit is shown again with room.
class SystemDialogs : public DialogService {
  public:
    // `firstBufferChars`: the result buffer the dialogs start with (tests make it small).
    explicit SystemDialogs(size_t firstBufferChars = 64 * 1024)
        : firstBufferChars_(firstBufferChars) {}

    bool RunFileDialog(HWND owner, FileDialog& dialog) override;
    int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                       UINT type) override;

  private:
    size_t firstBufferChars_;
};

// Splits a multi-selection result ("folder\0name\0name\0\0", or one full path followed by
// "\0\0") into full paths.
std::vector<std::wstring> SplitDialogSelection(const wchar_t* buffer);

}  // namespace parcelo::ui
