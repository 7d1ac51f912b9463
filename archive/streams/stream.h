// The one byte-stream interface the engine reads and writes archives through.
// Implementations: a file stream (platform layer), a memory stream, and a window stream
// (a byte range of another stream, e.g. the archive inside a signed executable).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace parcelo {

enum class TSeekOrigin { Begin, Current, End };

class TZAStream {
  public:
    virtual ~TZAStream() = default;
    // Reads up to `count` bytes; returns how many were read (0 at the end). Raises the
    // stream's own error on an I/O failure.
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Writes up to `count` bytes; returns how many were written (fewer means the medium is
    // full or failed; callers that need all of it check the count).
    virtual size_t Write(const void* buffer, size_t count) = 0;
    // Moves the position; returns the new position from the stream's first byte.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Position() = 0;
    virtual int64_t Size() = 0;
    // Cuts or extends the stream to `size` bytes.
    virtual void Truncate(int64_t size) = 0;
    // Pushes buffered data to the medium (the file's buffers to disk for a file stream).
    virtual void Flush() = 0;
    // The system's reason for the last write that came short ("No space left on device");
    // empty when none did or the stream cannot tell.
    virtual std::string WriteErrorText() const { return {}; }
};

}  // namespace parcelo
