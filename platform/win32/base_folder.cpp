// Windows: every part opened with NtCreateFile relative to the handle of the folder above, with
// FILE_OPEN_REPARSE_POINT so that a junction or symbolic link is opened as itself and refused by
// its attributes; what is opened is checked by its final path to lie inside the base, and
// deleted by setting the delete disposition on that same handle. The folders on the way are
// held without delete sharing while a file below them is open, so that nobody can rename or
// replace them meanwhile.
#include "platform/base_folder.h"

#include <windows.h>
// after windows.h, whose types it uses
#include <winternl.h>

#include "platform/win32/wide.h"

namespace parcelo::platform {
namespace {

constexpr NTSTATUS kNoSuchFile = static_cast<NTSTATUS>(0xC000000F);
constexpr NTSTATUS kNameNotFound = static_cast<NTSTATUS>(0xC0000034);
constexpr NTSTATUS kPathNotFound = static_cast<NTSTATUS>(0xC000003A);
constexpr NTSTATUS kNotADirectory = static_cast<NTSTATUS>(0xC0000103);
constexpr NTSTATUS kFileIsADirectory = static_cast<NTSTATUS>(0xC00000BA);
constexpr NTSTATUS kNameInvalid = static_cast<NTSTATUS>(0xC0000033);
constexpr NTSTATUS kSharingViolation = static_cast<NTSTATUS>(0xC0000043);
constexpr NTSTATUS kAccessDenied = static_cast<NTSTATUS>(0xC0000022);

constexpr ACCESS_MASK kFolderWayAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
// Others may read and write in a folder we pass through, never rename or remove it.
constexpr ULONG kFolderWayShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }

TBelow FromStatus(NTSTATUS status) {
    switch (status) {
        case kNoSuchFile:
        case kNameNotFound:
        case kPathNotFound:
            return TBelow::kMissing;
        case kNotADirectory:
        case kFileIsADirectory:
        case kNameInvalid:
            return TBelow::kNotPlain;
        default:
            return TBelow::kFailed;
    }
}

// Opens `name`, one part, relative to the folder `root`, never through a reparse point.
NTSTATUS OpenRelative(HANDLE root, const std::string& name, ACCESS_MASK access, ULONG share,
                      ULONG options, HANDLE& opened) {
    std::wstring wide = win32::AnsiToWide(name);
    UNICODE_STRING text;
    text.Buffer = wide.data();
    text.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, root, nullptr);
    IO_STATUS_BLOCK io = {};
    opened = INVALID_HANDLE_VALUE;
    const NTSTATUS status =
        NtCreateFile(&opened, access | SYNCHRONIZE, &attributes, &io, nullptr, 0, share, FILE_OPEN,
                     options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
    if (status < 0) opened = INVALID_HANDLE_VALUE;
    return status;
}

// A plain folder (`folder`) or an ordinary disk file, by the handle: no reparse point.
bool IsPlain(HANDLE handle, bool folder) {
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return false;
    if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
    if (((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder) return false;
    return folder || GetFileType(handle) == FILE_TYPE_DISK;
}

// Where the system says the opened thing is; empty when it cannot tell.
std::wstring FinalPath(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            while (!path.empty() && path.back() == L'\\') path.pop_back();
            return path;
        }
        path.resize(n + 1);
    }
}

// The opened thing lies below the base `base` (a final path).
bool Inside(const std::wstring& base, HANDLE handle) {
    const std::wstring path = FinalPath(handle);
    return !base.empty() && path.size() > base.size() + 1 && path[base.size()] == L'\\' &&
           CompareStringOrdinal(path.c_str(), static_cast<int>(base.size()), base.c_str(),
                                static_cast<int>(base.size()), TRUE) == CSTR_EQUAL;
}

bool HasStreamOrDrive(const std::vector<std::string>& parts) {
    for (const std::string& part : parts)
        if (part.find(':') != std::string::npos) return true;
    return false;
}

void CloseAll(std::vector<intptr_t>& folders) {
    for (intptr_t handle : folders) CloseHandle(AsHandle(handle));
    folders.clear();
}

// Opens the folders of `parts` but the last from `base` down, each held in `folders`.
TBelow OpenWay(HANDLE base, const std::vector<std::string>& parts, std::vector<intptr_t>& folders) {
    HANDLE at = base;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        HANDLE next = INVALID_HANDLE_VALUE;
        const NTSTATUS status = OpenRelative(at, parts[i], kFolderWayAccess, kFolderWayShare,
                                             FILE_DIRECTORY_FILE, next);
        if (status < 0) return FromStatus(status);
        folders.push_back(FromHandle(next));
        if (!IsPlain(next, true)) return TBelow::kNotPlain;
        at = next;
    }
    return TBelow::kDone;
}

HANDLE LastFolder(HANDLE base, const std::vector<intptr_t>& folders) {
    return folders.empty() ? base : AsHandle(folders.back());
}

bool SetDeleteDisposition(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

}  // namespace

bool TFileBelow::Read(void* buffer, std::size_t size, std::size_t& read) {
    DWORD got = 0;
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    const bool ok = ReadFile(AsHandle(handle_), buffer, wanted, &got, nullptr) != 0;
    read = ok ? got : 0;
    return ok;
}

TBelow TFileBelow::Delete() {
    TBelow result = TBelow::kFailed;
    if (IsOpen() && deletable_) {
        const HANDLE file = AsHandle(handle_);
        // A read-only file refuses the disposition: made writable first, and back on failure.
        FILE_BASIC_INFO basic = {};
        bool madeWritable = false;
        if (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) &&
            (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            FILE_BASIC_INFO writable = {};  // zero times: left as they are
            writable.FileAttributes = basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY;
            if (writable.FileAttributes == 0) writable.FileAttributes = FILE_ATTRIBUTE_NORMAL;
            madeWritable =
                SetFileInformationByHandle(file, FileBasicInfo, &writable, sizeof writable) != 0;
        }
        if (SetDeleteDisposition(file)) {
            result = TBelow::kDone;
        } else if (madeWritable) {
            FILE_BASIC_INFO back = {};
            back.FileAttributes = basic.FileAttributes;
            SetFileInformationByHandle(file, FileBasicInfo, &back, sizeof back);
        }
    }
    Close();  // the file goes with its last handle, while the folders above are still held
    return result;
}

void TFileBelow::Close() {
    if (handle_ != kNoHandle) CloseHandle(AsHandle(handle_));
    handle_ = kNoHandle;
    CloseAll(folders_);
    leaf_.clear();
    deletable_ = false;
}

TBelow TBaseFolder::Open(std::string_view folder) {
    Close();
    std::string path(folder);
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    if (path.empty()) return TBelow::kMissing;
    const std::wstring wide = win32::AnsiToWide(path);
    constexpr DWORD kFlags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE handle = CreateFileW(wide.c_str(), kFolderWayAccess | DELETE, kFolderWayShare, nullptr,
                                OPEN_EXISTING, kFlags, nullptr);
    deletable_ = handle != INVALID_HANDLE_VALUE;
    if (!deletable_)
        handle = CreateFileW(wide.c_str(), kFolderWayAccess, kFolderWayShare, nullptr,
                             OPEN_EXISTING, kFlags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TBelow::kMissing
               : error == ERROR_DIRECTORY                                     ? TBelow::kNotPlain
                                                                              : TBelow::kFailed;
    }
    handle_ = FromHandle(handle);
    if (!IsPlain(handle, true)) {
        Close();
        return TBelow::kNotPlain;
    }
    finalPath_ = FinalPath(handle);
    path_ = std::move(path);
    return finalPath_.empty() ? (Close(), TBelow::kFailed) : TBelow::kDone;
}

TBelow TBaseFolder::OpenFile(std::string_view relative, TFileBelow& file) const {
    file.Close();
    const std::vector<std::string> parts = PartsBelow(relative);
    if (!IsOpen()) return TBelow::kFailed;
    if (parts.empty() || HasStreamOrDrive(parts)) return TBelow::kNotPlain;
    std::vector<intptr_t> folders;
    TBelow result = OpenWay(AsHandle(handle_), parts, folders);
    HANDLE opened = INVALID_HANDLE_VALUE;
    bool deletable = true;
    if (result == TBelow::kDone) {
        const HANDLE at = LastFolder(AsHandle(handle_), folders);
        constexpr ULONG kOptions = FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY;
        NTSTATUS status =
            OpenRelative(at, parts.back(), GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ, kOptions, opened);
        if (status == kSharingViolation || status == kAccessDenied) {
            // Held by another program (or no right to delete): read it all the same, so that
            // what stays is told apart from what changed.
            deletable = false;
            status = OpenRelative(at, parts.back(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, kOptions,
                                  opened);
        }
        if (status < 0)
            result = FromStatus(status);
        else if (!IsPlain(opened, false) || !Inside(finalPath_, opened))
            result = TBelow::kNotPlain;
    }
    if (result != TBelow::kDone) {
        if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
        CloseAll(folders);
        return result;
    }
    file.handle_ = FromHandle(opened);
    file.folders_ = std::move(folders);
    file.leaf_ = parts.back();
    file.deletable_ = deletable;
    return TBelow::kDone;
}

TBelow TBaseFolder::RemoveFolder(std::string_view relative) const {
    const std::vector<std::string> parts = PartsBelow(relative);
    if (!IsOpen()) return TBelow::kFailed;
    if (parts.empty() || HasStreamOrDrive(parts)) return TBelow::kNotPlain;
    std::vector<intptr_t> folders;
    TBelow result = OpenWay(AsHandle(handle_), parts, folders);
    if (result == TBelow::kDone) {
        HANDLE folder = INVALID_HANDLE_VALUE;
        const NTSTATUS status = OpenRelative(
            LastFolder(AsHandle(handle_), folders), parts.back(), DELETE | FILE_READ_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_DIRECTORY_FILE, folder);
        if (status < 0)
            result = FromStatus(status);
        else if (!IsPlain(folder, true) || !Inside(finalPath_, folder))
            result = TBelow::kNotPlain;
        else if (!SetDeleteDisposition(folder))  // refused while anything is inside
            result = TBelow::kFailed;
        if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
    }
    CloseAll(folders);
    return result;
}

TBelow TBaseFolder::RemoveSelf() {
    const TBelow result = IsOpen() && deletable_ && SetDeleteDisposition(AsHandle(handle_))
                              ? TBelow::kDone
                              : TBelow::kFailed;
    Close();
    return result;
}

void TBaseFolder::Close() {
    if (handle_ != kNoHandle) CloseHandle(AsHandle(handle_));
    handle_ = kNoHandle;
    deletable_ = false;
}

}  // namespace parcelo::platform
