// The install log of /LOG=FILE: plain UTF-8 text, one line for each thing the install did
// (each file written, each shortcut, each registry value) and the error that ended it. Each
// line goes to the file as it happens, so a run that dies still leaves what it had done.
#pragma once

#include <optional>
#include <string>

#include "installer/runtime/install_system.h"
#include "platform/file_stream.h"

namespace parcelo::installer {

class TInstallLog {
  public:
    // Creates `path` (ANSI), replacing an existing file, and its folder when that is missing;
    // others may read it while the install runs. Raises platform::EFileStreamError when it
    // cannot be created.
    explicit TInstallLog(const std::string& path);

    // One line: `label` (the program's own text, UTF-8) followed by `text` (ANSI, converted).
    // Line breaks inside `text` become blanks, other control characters "?" (a hostile program
    // or file name must not start lines of its own). A failing write is not an error of the
    // install: the log stops growing, and Failed() tells it.
    void Write(const char* label, const std::string& text = std::string()) noexcept;
    // True once a line could not be written whole (a full drive).
    bool Failed() const { return failed_; }

  private:
    std::optional<platform::TFileStream> file_;
    bool failed_ = false;
};

// A registry value as the log shows it (ANSI): a string as it is, a number in decimal, a list
// by its type and count (its strings are the files the log has already named).
std::string RegistryValueText(const TRegistryValue& value);

}  // namespace parcelo::installer
