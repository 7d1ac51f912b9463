// The code pages of profiles. A profile file is text of the system that wrote it: the Windows
// builder writes its ANSI code page (1251), a profile written on Linux is UTF-8. The copy packed
// into a setup program ("parcelo.ini") is always in the Windows ANSI code page, which is what
// the installer stubs read, whichever system built the setup program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/profile/profile.h"

namespace parcelo::builder {

enum class TProfileEncoding {
    kGuess,        // UTF-8 when the bytes are well-formed UTF-8, else the Windows ANSI code page
    kUtf8,         // UTF-8
    kWindowsAnsi,  // the Windows ANSI code page (platform::WindowsAnsiCodePage)
};

// The profile file's `bytes` as ANSI text (this system's code page: UTF-8 on POSIX). A UTF-8
// byte-order mark that an editor put in front is dropped. Empty when the bytes are read as
// UTF-8 but are not well-formed UTF-8, or (Windows) hold a character the ANSI code page lacks.
std::optional<std::string> DecodeProfileText(std::string_view bytes, TProfileEncoding encoding);

// The bytes of the profile copy packed into a setup program: ProfileBytes(profile) in the
// Windows ANSI code page. A character that page lacks becomes '?': CheckSetupJob refuses that
// in the name and the description, which the stubs read; the file lines only record where
// the files came from and are not read by the stubs.
std::string PackedProfileBytes(const Profile& profile);

}  // namespace parcelo::builder
