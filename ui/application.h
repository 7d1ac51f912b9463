// The application object of a program: its title, the message loop, the busy cursor, the
// default error box and the dialog seam. One per program, owned by its entry function.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

#include "ui/dialogs.h"

namespace parcelo::ui {

class Form;

class Application {
  public:
    // Registers the form layer's window classes and the common controls for `instance`.
    explicit Application(HINSTANCE instance);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    HINSTANCE Instance() const { return instance_; }
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

    // Shows `mainForm` and runs the message loop until that form's window is destroyed.
    void Run(Form& mainForm);
    // Handles every message waiting in the queue, then returns. A quit request seen here is
    // kept for the outer loop.
    void ProcessMessages();
    // Removes the keyboard and mouse messages waiting in the queue without handling them.
    void DiscardInput();
    // True once the main form has gone and the message loop is ending.
    bool Terminated() const { return terminated_; }

    // Shows the exception's message (ANSI text) in an error box with the title as caption.
    void ShowException(const std::exception& error) noexcept;
    // The same for an exception that is not a std::exception.
    void ShowUnknownException() noexcept;

    // The hourglass for every window of the application while `busy`.
    void SetBusyCursor(bool busy);
    bool BusyCursor() const { return busy_; }

    // The dialog seam: the real message boxes unless a test installed its own dialogs
    // (nullptr restores). The file dialogs go through FileDialog::Execute.
    MessageService& Messages() {
        return dialogs_ ? static_cast<MessageService&>(*dialogs_) : systemMessages_;
    }
    DialogService* InstalledDialogs() const { return dialogs_; }
    void SetDialogs(DialogService* dialogs) { dialogs_ = dialogs; }

    // Called by a form when its window is destroyed; ends Run() for the main form.
    void FormDestroyed(Form& form);

  private:
    // Hands `msg` to the keyboard handling of our form under it (its own, then the dialog
    // keyboard interface for the arrows and the rest), else dispatches it.
    void Dispatch(MSG& msg);

    HINSTANCE instance_;
    std::string title_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
    bool busy_ = false;
    SystemMessages systemMessages_;
    DialogService* dialogs_ = nullptr;
};

}  // namespace parcelo::ui
