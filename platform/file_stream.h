// File streams: a file opened with the open and share modes the archive component uses, read
// and written with 64-bit positions.
//
// Modes are the classic 16-bit open modes: fmCreate alone, or one access mode combined with
// one share mode. The archive component uses fmCreate (a new archive), 0x0022
// (fmOpenReadWrite | fmShareDenyWrite, an archive it may update) and 0x0040
// (fmOpenRead | fmShareDenyNone, an archive it may only read).
//
// A file stream stands for a regular file only: a folder, a device, a FIFO or a socket is
// refused when opened (so a FIFO never holds a program up).
//
// The share mode is kept for as long as the file is open: on Windows by the system, on POSIX
// by advisory locks that this system's programs honour (posix/share_lock.h). An open that
// needs what another open denies, or denies what another uses, is refused with the reason
// "The process cannot access the file because it is being used by another process".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/exception.h"
#include "platform/local_time.h"

namespace parcelo::platform {

// Creates the file, or empties an existing one; read and write access, nothing shared.
inline constexpr uint16_t fmCreate = 0xFFFF;
// Access modes: the low two bits.
inline constexpr uint16_t fmAccessMask = 0x0003;
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
// Share modes: bits 4 to 6. Compat and exclusive both deny others everything.
inline constexpr uint16_t fmShareMask = 0x0070;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;

// Whether `mode` is fmCreate or one access mode (0..2) combined with one share mode.
inline constexpr bool IsValidOpenMode(uint16_t mode) {
    return mode == fmCreate ||
           ((mode & ~(fmAccessMask | fmShareMask)) == 0 && (mode & fmAccessMask) != fmAccessMask &&
            (mode & fmShareMask) <= fmShareDenyNone);
}

// A stream that cannot read, write or seek: "Stream read error", "Stream write error",
// "Stream seek error". Memory and window streams raise it too.
// Whether `reason` is the system's own text for a full disk (or a quota used up), as
// WriteErrorText gives it: a message then says that first, since it is what the user can act on.
bool IsDiskFullText(std::string_view reason);

class EStreamError : public Exception {
  public:
    using Exception::Exception;
};

// A file that cannot be created or opened. The message is
// "Cannot create file \"%s\". %s" or "Cannot open file \"%s\". %s" with the file name and the
// system's reason.
class EFileStreamError : public EStreamError {
  public:
    enum TKind { fkCreate, fkOpen };
    EFileStreamError(TKind kind, const std::string& fileName, const std::string& reason)
        : EStreamError((kind == fkCreate ? "Cannot create file \"" : "Cannot open file \"") +
                       fileName + "\". " + reason),
          Kind(kind),
          FileName(fileName) {}

    TKind Kind;
    std::string FileName;
};

enum class TFileOrigin { Begin, Current, End };

// One open file. Move-only; the destructor closes the file.
class TFileStream {
  public:
    // Opens `fileName` (ANSI) with `mode`. Raises EFileStreamError (fkCreate for fmCreate,
    // fkOpen otherwise) when the system refuses, when the mode is not one of the forms above,
    // or when the name is a folder.
    TFileStream(std::string_view fileName, uint16_t mode);
    ~TFileStream();
    TFileStream(TFileStream&& other) noexcept;
    TFileStream& operator=(TFileStream&& other) noexcept;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    // Reads up to `count` bytes from the position; fewer only at the end of the file.
    // Raises EStreamError("Stream read error") when the system fails.
    size_t Read(void* buffer, size_t count);
    // Writes up to `count` bytes; returns how many were written. Fewer means the medium is
    // full or failed; the reason is not raised, the caller checks the count (and may ask
    // WriteErrorText).
    size_t Write(const void* buffer, size_t count);
    // The system's reason for the last write that came short ("No space left on device",
    // "There is not enough space on the disk"); empty when none did.
    std::string WriteErrorText() const;
    // Moves the position; returns it. Raises EStreamError("Stream seek error") for a negative
    // result. A position past the end is allowed; a write there extends the file.
    int64_t Seek(int64_t offset, TFileOrigin origin);
    int64_t Position();
    int64_t Size();
    // The size the file had when it was opened, where the open learned it (the system is
    // asked otherwise): one question less for a file read once from its start.
    int64_t SizeAtOpen() { return openSize_ >= 0 ? openSize_ : Size(); }
    // Cuts or extends the file to `size` bytes; the position stays, or becomes `size` when it
    // lay beyond. Raises EStreamError("Stream write error") when the system refuses.
    void Truncate(int64_t size);
    // Writes the system's buffers of the file to the device. Raises
    // EStreamError("Stream write error") when that fails on a file opened for writing.
    void Flush();
    // Sets the file's last-write time, given in local time; true on success.
    bool SetLastWriteTime(const TLocalTime& time);

    const std::string& FileName() const { return fileName_; }
    uint16_t Mode() const { return mode_; }

  private:
    static constexpr intptr_t kNoHandle = -1;  // also INVALID_HANDLE_VALUE

    void Close() noexcept;

    intptr_t handle_;  // a file descriptor (POSIX) or a HANDLE (Windows); kNoHandle when moved
    std::string fileName_;
    uint16_t mode_;
    int64_t openSize_ = -1;    // the size the open found; -1 when it did not ask
    uint32_t writeError_ = 0;  // errno (POSIX) or GetLastError (Windows) of the last short write
};

}  // namespace parcelo::platform
