// Win32 code-page service: names are ANSI byte strings in the system's ANSI code page, so the
// narrow (A) functions are the right ones here: CharToOemBuffA/OemToCharBuffA between the ANSI
// and the OEM code page, CharUpperBuffA/CharLowerBuffA for case, CompareStringA in the user's
// locale for the comparison. All of them work on counted buffers, so embedded zero bytes are
// converted like any other byte and never cut a name short. The Windows ANSI code page is the
// system's ANSI code page itself; UTF-8 comes in through UTF-16.
#include "platform/codepage.h"

#include <windows.h>

#include <algorithm>
#include <climits>

// winuser.h's legacy macros of the same names would rename the definitions below, whatever
// the order of the includes (see codepage.h).
#undef AnsiToOem
#undef OemToAnsi
#undef AnsiUpper
#undef AnsiLower

namespace parcelo::platform {

namespace {

// The functions take int or DWORD counts. Names are far shorter, but a longer text is not cut
// off: it goes in pieces of at most kPiece bytes (single-byte code pages: byte for byte).
constexpr std::size_t kPiece = 1u << 30;

bool Fits(std::string_view s) { return s.size() <= static_cast<std::size_t>(INT_MAX); }

// Converts through CharToOemBuffA or OemToCharBuffA. Both pages are single-byte pages here,
// so one byte gives one byte; a character the target page lacks becomes the system's best-fit
// character or '?'.
template <typename Convert>
std::string ConvertBuffer(std::string_view in, Convert convert) {
    std::string out(in.size(), '\0');
    for (std::size_t at = 0; at < in.size(); at += kPiece) {
        const std::size_t n = std::min(kPiece, in.size() - at);
        if (!convert(in.data() + at, out.data() + at, static_cast<DWORD>(n))) {
            out.replace(at, n, in.substr(at, n));  // cannot happen for valid pointers
        }
    }
    return out;
}

template <typename Map>
std::string MapCase(std::string_view in, Map map) {
    std::string out(in);
    for (std::size_t at = 0; at < out.size(); at += kPiece) {
        map(out.data() + at, static_cast<DWORD>(std::min(kPiece, out.size() - at)));
    }
    return out;
}

}  // namespace

std::string AnsiToOem(std::string_view ansi) { return ConvertBuffer(ansi, CharToOemBuffA); }

std::string OemToAnsi(std::string_view oem) { return ConvertBuffer(oem, OemToCharBuffA); }

std::string AnsiToUtf8(std::string_view ansi) {
    if (ansi.empty() || !Fits(ansi)) return std::string();
    const int n = static_cast<int>(ansi.size());
    const int wideLength = MultiByteToWideChar(CP_ACP, 0, ansi.data(), n, nullptr, 0);
    if (wideLength <= 0) return std::string();
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), n, wide.data(), wideLength);
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string();
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string AnsiUpper(std::string_view ansi) { return MapCase(ansi, CharUpperBuffA); }

std::string AnsiLower(std::string_view ansi) { return MapCase(ansi, CharLowerBuffA); }

int CompareCharIgnoreCase(std::string_view a, std::string_view b) {
    if (Fits(a) && Fits(b)) {
        // An empty view may have no data pointer; CompareStringA wants one.
        const char* pa = a.empty() ? "" : a.data();
        const char* pb = b.empty() ? "" : b.data();
        const int r = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, pa,
                                     static_cast<int>(a.size()), pb, static_cast<int>(b.size()));
        if (r != 0) return r - CSTR_EQUAL;  // CSTR_LESS_THAN 1, CSTR_EQUAL 2, CSTR_GREATER_THAN 3
    }
    // The locale refused (it should not): fall back to the byte order.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int OemCodePage() { return static_cast<int>(GetOEMCP()); }

bool SetOemCodePage(int cp) { return cp == OemCodePage(); }

int WindowsAnsiCodePage() { return static_cast<int>(GetACP()); }

bool SetWindowsAnsiCodePage(int cp) { return cp == WindowsAnsiCodePage(); }

TWindowsAnsiText AnsiToWindowsAnsi(std::string_view ansi) { return {std::string(ansi), {}}; }

std::string WindowsAnsiToAnsi(std::string_view text) { return std::string(text); }

std::optional<std::string> Utf8ToAnsi(std::string_view utf8) {
    if (utf8.empty()) return std::string();
    if (!Fits(utf8)) return std::nullopt;
    const int n = static_cast<int>(utf8.size());
    const int wideLength =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), n, nullptr, 0);
    if (wideLength <= 0) return std::nullopt;  // not well-formed UTF-8
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), n, wide.data(), wideLength);
    // No best fit: a character the page lacks must not turn silently into a look-alike.
    BOOL lost = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength,
                                           nullptr, 0, nullptr, &lost);
    if (length <= 0 || lost) return std::nullopt;
    std::string ansi(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, ansi.data(), length,
                        nullptr, &lost);
    if (lost) return std::nullopt;
    return ansi;
}

}  // namespace parcelo::platform
