/*
 * Converts text between the ANSI code page and UTF-16, and turns system error codes into ANSI
 * text. Each conversion asks the system twice: first for the length with no buffer, then to fill a
 * string of that length. Input that is empty or longer than INT_MAX gives an empty result, because
 * the system takes an int count.
 */
#include "platform/win32/wide.h"

#include <climits>

namespace parcelo::platform::win32 {

std::wstring AnsiToWide(std::string_view ansi) {
    if (ansi.empty() || ansi.size() > static_cast<size_t>(INT_MAX)) return std::wstring();
    const int n =
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    // The input is passed with an explicit length, so the output carries no terminating zero; a
    // failed length query gives n of 0 and so an empty string.
    std::wstring wide(static_cast<size_t>(n), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
    return wide;
}

std::string WideToAnsi(std::wstring_view wide) {
    if (wide.empty() || wide.size() > static_cast<size_t>(INT_MAX)) return std::string();
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(n), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), n,
                            nullptr, nullptr);
    return ansi;
}

std::string WideToAnsiExact(std::wstring_view wide) {
    if (wide.empty() || wide.size() > static_cast<size_t>(INT_MAX)) return std::string();
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, &lossy);
    // A character with no ANSI equivalent makes the result empty instead of carrying the system's
    // default substitute.
    if (n <= 0 || lossy) return std::string();
    std::string ansi(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), n,
                        nullptr, nullptr);
    return ansi;
}

std::string ErrorText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring_view view(text != nullptr ? text : L"", n);
    while (!view.empty() && (view.back() <= L' ' || view.back() == L'.')) view.remove_suffix(1);
    std::string result = WideToAnsi(view);
    if (text != nullptr) LocalFree(text);
    // An unknown or unformattable code still yields text, so ErrorText never returns an empty
    // string.
    if (result.empty()) result = "System error " + std::to_string(error);
    return result;
}

}  // namespace parcelo::platform::win32
