// Win32: CreateSymbolicLinkW, allowed without privileges in developer mode; for a folder,
// failing that, a junction (a mount-point reparse point any user may set on an empty folder
// of their own). Every call is checked by looking at the result, since a system may report
// success and make nothing.
#include <windows.h>
#include <winioctl.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/make_link.h"

namespace parcelo::testing {
namespace {

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

std::wstring Wide(const std::string& ansi) {
    const int n =
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
    return wide;
}

std::string Failed(const char* call) {
    return std::string(call) + " failed with error " + std::to_string(GetLastError());
}

bool IsReparsePoint(const std::wstring& path) {
    const DWORD attr = GetFileAttributesW(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The mount-point reparse data: the target as an NT path ("\??\C:\...") and as printed.
std::string MakeJunction(const std::wstring& target, const std::wstring& link) {
    if (!CreateDirectoryW(link.c_str(), nullptr)) return Failed("CreateDirectoryW");
    const HANDLE h =
        CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const std::string error = Failed("CreateFileW of the junction's folder");
        RemoveDirectoryW(link.c_str());
        return error;
    }
    const std::wstring nt = L"\\??\\" + target;
    const size_t ntBytes = nt.size() * sizeof(wchar_t), printBytes = target.size() * 2;
    // Tag, data length, reserved; four name offsets and lengths; both names with their nulls.
    const size_t header = 8, names = 8;
    std::vector<unsigned char> buffer(header + names + ntBytes + 2 + printBytes + 2, 0);
    const auto put16 = [&](size_t at, size_t value) {
        const auto v = static_cast<unsigned short>(value);
        std::memcpy(buffer.data() + at, &v, 2);
    };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(buffer.data(), &tag, 4);
    put16(4, buffer.size() - header);
    put16(8, 0);
    put16(10, ntBytes);
    put16(12, ntBytes + 2);
    put16(14, printBytes);
    std::memcpy(buffer.data() + header + names, nt.data(), ntBytes);
    std::memcpy(buffer.data() + header + names + ntBytes + 2, target.data(), printBytes);
    DWORD returned = 0;
    const bool set =
        DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buffer.data(),
                        static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr) != 0;
    const std::string error =
        set ? std::string() : Failed("DeviceIoControl FSCTL_SET_REPARSE_POINT");
    CloseHandle(h);
    if (!set) RemoveDirectoryW(link.c_str());
    return error;
}

}  // namespace

std::string MakeLink(const std::string& target, const std::string& link, bool folder) {
    std::wstring wideTarget = Wide(target);
    for (wchar_t& c : wideTarget)
        if (c == L'/') c = L'\\';  // a link's target is read with Windows separators only
    const std::wstring wideLink = Wide(link);
    const DWORD flags =
        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    std::string symbolic;
    if (!CreateSymbolicLinkW(wideLink.c_str(), wideTarget.c_str(), flags))
        symbolic = Failed("CreateSymbolicLinkW");
    else if (!IsReparsePoint(wideLink))
        symbolic = "CreateSymbolicLinkW reported success but made no link";
    if (symbolic.empty() || !folder) return symbolic;
    const std::string junction = MakeJunction(wideTarget, wideLink);
    if (junction.empty()) return {};
    return symbolic + "; " + junction;
}

}  // namespace parcelo::testing
