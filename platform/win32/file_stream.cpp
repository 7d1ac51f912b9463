// Win32 file streams: CreateFileW on the ANSI name converted with CP_ACP, share modes enforced
// by the system, 64-bit positions through SetFilePointerEx.
#include "platform/file_stream.h"

#include <windows.h>

#include <algorithm>

#include "platform/file_kind.h"
#include "platform/win32/time_convert.h"
#include "platform/win32/wide.h"

namespace parcelo::platform {

namespace {

// Large requests go to the system in pieces its DWORD counts can hold.
constexpr size_t kMaxPiece = 1u << 30;

HANDLE H(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Access and share flags of the classic open modes (compat and exclusive share nothing).
DWORD AccessOf(uint16_t mode) {
    // The low two bits of the mode pick the access: a mode of 0x22 has low bits 2 and opens for
    // reading and writing.
    static const DWORD access[3] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
    return access[mode & 3u];
}

DWORD ShareOf(uint16_t mode) {
    static const DWORD share[5] = {0, 0, FILE_SHARE_READ, FILE_SHARE_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE};
    // Bits 4 to 6 pick the share flags: in 0x22 they are 2, so others may read but not write,
    // while values 0 and 1 share nothing.
    return share[(mode & 0x70u) >> 4];
}

}  // namespace

TFileStream::TFileStream(std::string_view fileName, uint16_t mode)
    : handle_(kNoHandle), fileName_(fileName), mode_(mode) {
    const bool create = mode == fmCreate;
    const auto kind = create ? EFileStreamError::fkCreate : EFileStreamError::fkOpen;
    // An invalid mode is refused before the system is asked, with the system's own
    // invalid-parameter text so the message reads like any other open failure.
    if (!IsValidOpenMode(mode))
        throw EFileStreamError(kind, fileName_, win32::ErrorText(ERROR_INVALID_PARAMETER));
    const std::wstring wide = win32::AnsiToWide(fileName_);
    // fmCreate always opens for reading and writing, shares nothing and empties an existing file;
    // the other modes require the file to exist.
    const HANDLE h =
        CreateFileW(wide.c_str(), create ? GENERIC_READ | GENERIC_WRITE : AccessOf(mode),
                    create ? 0 : ShareOf(mode), nullptr, create ? CREATE_ALWAYS : OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw EFileStreamError(kind, fileName_, win32::ErrorText(GetLastError()));
    // A device or pipe name ("NUL", "COM1", "\\.\pipe\x") is no file to keep data in.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        // The handle is closed before throwing because no destructor runs for an object whose
        // constructor throws.
        CloseHandle(h);
        throw EFileStreamError(kind, fileName_, NotRegularFileText(TFileKind::Special));
    }
    // handle_ is set only after every check has passed.
    handle_ = reinterpret_cast<intptr_t>(h);
}

void TFileStream::Close() noexcept {
    if (handle_ != kNoHandle) CloseHandle(H(handle_));
    handle_ = kNoHandle;
}

size_t TFileStream::Read(void* buffer, size_t count) {
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        // Each piece is at most 1 GiB, so a 3 GiB request goes to the system as three calls.
        const DWORD piece = static_cast<DWORD>(std::min(count - done, kMaxPiece));
        DWORD n = 0;
        if (!ReadFile(H(handle_), out + done, piece, &n, nullptr))
            throw EStreamError("Stream read error");
        // A successful read of zero bytes is the end of the file: the count so far is returned,
        // short, instead of an error.
        if (n == 0) break;
        done += n;
    }
    return done;
}

size_t TFileStream::Write(const void* buffer, size_t count) {
    const auto* in = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const DWORD piece = static_cast<DWORD>(std::min(count - done, kMaxPiece));
        DWORD n = 0;
        if (!WriteFile(H(handle_), in + done, piece, &n, nullptr)) {
            // Write does not throw on a failed call: it keeps the error for WriteErrorText and
            // returns how many bytes went out.
            writeError_ = GetLastError();
            break;
        }
        if (n == 0) {
            writeError_ = ERROR_DISK_FULL;  // nothing taken: the medium is full
            break;
        }
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TFileOrigin origin) {
    const DWORD method = origin == TFileOrigin::Begin     ? FILE_BEGIN
                         : origin == TFileOrigin::Current ? FILE_CURRENT
                                                          : FILE_END;
    LARGE_INTEGER distance, result;
    distance.QuadPart = offset;
    if (!SetFilePointerEx(H(handle_), distance, &result, method))
        throw EStreamError("Stream seek error");
    return result.QuadPart;
}

int64_t TFileStream::Position() { return Seek(0, TFileOrigin::Current); }

int64_t TFileStream::Size() {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(H(handle_), &size)) throw EStreamError("Stream read error");
    return size.QuadPart;
}

void TFileStream::Truncate(int64_t size) {
    if (size < 0) throw EStreamError("Stream write error");
    // SetEndOfFile cuts at the file pointer, so the pointer is moved to the new size first and
    // then put back, clamped: at position 100, Truncate(40) leaves it at 40. The pointer is
    // restored before any failure is thrown.
    const int64_t position = Position();
    Seek(size, TFileOrigin::Begin);
    const bool cut = SetEndOfFile(H(handle_)) != 0;
    Seek(position < size ? position : size, TFileOrigin::Begin);
    if (!cut) throw EStreamError("Stream write error");
}

void TFileStream::Flush() {
    // A handle opened only for reading cannot be flushed, so that failure is no error; for any
    // other mode it is.
    if (!FlushFileBuffers(H(handle_)) && (mode_ & 3u) != fmOpenRead)
        throw EStreamError("Stream write error");
}

bool IsDiskFullText(std::string_view reason) {
    // Both disk-full codes count, so the text from WriteErrorText or from a thrown error matches
    // either way; an empty reason never matches.
    return !reason.empty() && (reason == win32::ErrorText(ERROR_DISK_FULL) ||
                               reason == win32::ErrorText(ERROR_HANDLE_DISK_FULL));
}

std::string TFileStream::WriteErrorText() const {
    return writeError_ != 0 ? win32::ErrorText(writeError_) : std::string();
}

bool TFileStream::SetLastWriteTime(const TLocalTime& time) {
    FILETIME ft;
    // SetFileTime is called only when the time converts; creation and access times are passed as
    // null and stay as they were.
    return win32::ToFileTime(time, ft) && SetFileTime(H(handle_), nullptr, nullptr, &ft);
}

}  // namespace parcelo::platform
