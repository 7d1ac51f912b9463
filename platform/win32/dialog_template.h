// A dialog template built in memory (DLGTEMPLATE followed by DLGITEMTEMPLATEs), so that the
// standard questions need no resource script.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace parcelo::platform::win32 {

// Predefined control classes, by atom.
inline constexpr WORD kButtonClass = 0x0080;
inline constexpr WORD kEditClass = 0x0081;
inline constexpr WORD kStaticClass = 0x0082;

class TDialogTemplate {
  public:
    // A centred modal dialog with a caption and a close box, `cx` by `cy` dialog units, in
    // the shell's dialog font.
    TDialogTemplate(const std::wstring& caption, short cx, short cy);
    // Adds one visible child control.
    void AddItem(WORD classAtom, const std::wstring& text, DWORD style, short x, short y, short cx,
                 short cy, WORD id);
    // The template, valid until the next AddItem.
    const DLGTEMPLATE* Get() const;

  private:
    void AddString(const std::wstring& s);
    void AlignToDword();

    std::vector<WORD> words_;  // vector storage is aligned for any scalar type
};

}  // namespace parcelo::platform::win32
