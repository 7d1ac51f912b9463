// Win32 path names: "\" and "/" separate folders, "C:" names a drive; the system expands.
#include "platform/paths.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/number_text.h"
#include "platform/win32/module_file.h"
#include "platform/win32/wide.h"

namespace parcelo::platform {

namespace {

// Calls a "fill this buffer" function of the W kind, growing the buffer to the length the
// system asks for; returns the text, empty when the system fails.
template <typename Fill>
std::wstring AskSystem(Fill fill) {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD n = fill(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0) return std::wstring();
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(n + 1);  // n is the length needed, its terminating zero included
    }
    return std::wstring();
}

}  // namespace

char PathDelimiter() { return '\\'; }

bool FileNamesIgnoreCase() { return true; }

size_t FileNameStart(std::string_view path) {
    // A trail byte of a double-byte character may look like "\": walk whole characters.
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (IsDBCSLeadByte(static_cast<BYTE>(c))) {
            ++i;
        } else if (c == '\\' || c == '/' || c == ':') {
            start = i + 1;
        }
    }
    return start;
}

std::string ExpandFullPath(std::string_view path) {
    if (path.empty()) return std::string();
    const std::wstring wide = win32::AnsiToWide(path);
    return win32::WideToAnsi(AskSystem([&](DWORD size, wchar_t* buffer) {
        return GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
    }));
}

std::string CurrentFolder() {
    return win32::WideToAnsi(
        AskSystem([](DWORD size, wchar_t* buffer) { return GetCurrentDirectoryW(size, buffer); }));
}

std::string TempFolder() {
    return win32::WideToAnsi(
        AskSystem([](DWORD size, wchar_t* buffer) { return GetTempPathW(size, buffer); }));
}

std::string CreateTempFile(std::string_view folder, std::string_view prefix) {
    const std::wstring dir = win32::AnsiToWide(folder.empty() ? TempFolder() : std::string(folder));
    const std::wstring pre = win32::AnsiToWide(prefix);
    wchar_t name[MAX_PATH + 1];
    if (dir.empty() || GetTempFileNameW(dir.c_str(), pre.c_str(), 0, name) == 0)
        return std::string();
    return win32::WideToAnsi(name);
}

std::string CreateUniqueTempFolder() {
    const std::string temp = TempFolder();
    if (temp.empty()) return std::string();
    // The name only has to differ from the folders already there (an existing one is never
    // shared, see below), not be unguessable: the clock and the process number seed a small
    // generator. std::random_device would bring a large part of the C++ library into every
    // setup program.
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    uint32_t state = static_cast<uint32_t>(counter.QuadPart) ^ GetCurrentProcessId() ^
                     (GetTickCount() << 16) ^ 0x9E3779B9u;
    for (int attempt = 0; attempt < 100; ++attempt) {
        state ^= state << 13;  // xorshift32: every nonzero state steps to another one
        state ^= state >> 17;
        state ^= state << 5;
        const std::string folder = temp + "parcelo-" + HexZeroPadded(state, 8);
        // CreateDirectory fails on an existing name, so a folder is never shared; the new one
        // inherits the temporary folder's rights, which belong to the user.
        if (CreateDirectoryW(win32::AnsiToWide(folder).c_str(), nullptr)) return folder + '\\';
        if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
    }
    return std::string();
}

std::wstring win32::ModuleFileName() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::wstring();
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(buffer.size() * 2);  // the name was cut off
    }
}

std::string ProgramFile() { return win32::WideToAnsi(win32::ModuleFileName()); }

std::string ProgramFolder() { return std::string(ExtractFilePath(ProgramFile())); }

}  // namespace parcelo::platform
