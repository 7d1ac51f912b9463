// How the installer runtime reaches the window that runs it: the roles every stub window has
// (name label, folder box, description, status text, progress bar), the message pump, the busy
// cursor and the questions and messages. A stub's window implements it; an unattended install
// implements it without a window. Texts cross in the system's ANSI code page, the code page of
// the names they carry (UTF-8 on POSIX).
#pragma once

#include <string>

#include "archive/core/types.h"

namespace parcelo::installer {

// The icon of a message to the user.
enum class TMessageKind { kInformation, kWarning, kError };

class IInstallWindow {
  public:
    virtual ~IInstallWindow() = default;

    // The name label: holds the program name from start-up on; the install reads it back.
    virtual std::string ProgramName() const = 0;
    virtual void SetProgramName(const std::string& name) = 0;
    // The window's caption.
    virtual void SetWindowCaption(const std::string& caption) = 0;
    // The description display (line 6 of the profile); a window without one ignores it.
    virtual void SetDescription(const std::string& description) = 0;
    // The folder box.
    virtual std::string FolderText() const = 0;
    virtual void SetFolderText(const std::string& folder) = 0;
    virtual void SetFolderEnabled(bool enabled) = 0;
    // The status text and the progress bar (0 to 100).
    virtual void SetStatus(const std::string& status) = 0;
    virtual void SetProgress(int position) = 0;

    // Handles pending window messages.
    virtual void ProcessMessages() = 0;
    // Drops the keys and clicks waiting in the queue: made while the install did not listen
    // (its last pause), they were meant for the busy window, not for what the ending shows.
    virtual void DiscardInput() = 0;
    // The busy cursor for the whole application, or the normal one.
    virtual void SetBusyCursor(bool busy) = 0;
    // The engine failed on one file: `text` is its message followed by ". File processing
    // error, possibly disk is full". Returns Abort, Retry or Ignore.
    virtual TZAAction AskFailure(const std::string& text) = 0;
    // Files the install must replace are in use: `text` names them. True for "Повторить" (the
    // user closed the programs), false for "Отмена".
    virtual bool AskRetry(const std::string& text) = 0;
    // A message box with an OK button, the window's caption as title.
    virtual void ShowMessage(const std::string& text, TMessageKind kind) = 0;
};

}  // namespace parcelo::installer
