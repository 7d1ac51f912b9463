// Names a setup program can install: every stored name of a setup program becomes a file on
// Windows, so a name Windows cannot create, or the stubs' extraction refuses, must not go in,
// whichever system the setup program is built on.
#pragma once

#include <string_view>

namespace parcelo::builder {

// Whether Windows can create a file of this bare name (ANSI) and the stubs accept it: not
// empty; none of < > : " | ? * \ / and no control character (0x01 to 0x1F); no dot or blank
// at the end; and not a device name (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9, CONIN$,
// CONOUT$ in any letter case), also not with an extension ("nul.txt") or blanks before it.
bool IsWindowsFileName(std::string_view name);

}  // namespace parcelo::builder
