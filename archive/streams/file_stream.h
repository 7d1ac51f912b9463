// TZAFileStream: the engine's stream over a platform file. The one road from the engine to a
// file: the component opens its archive through it, the update engine its temporary file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "archive/streams/stream.h"
#include "platform/file_stream.h"

namespace parcelo {

class TZAFileStream : public TZAStream {
  public:
    // Opens `fileName` with a platform open mode (platform::fmCreate, or an access mode with a
    // share mode). Raises platform::EFileStreamError when the file cannot be created or opened.
    TZAFileStream(std::string_view fileName, uint16_t mode) : file_(fileName, mode) {}

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    // The position this stream moved the file to; the system is asked only when it is unknown.
    int64_t Position() override;
    int64_t Size() override { return file_.Size(); }
    // The size the file had when opened (platform::TFileStream::SizeAtOpen).
    int64_t SizeAtOpen() { return file_.SizeAtOpen(); }
    void Truncate(int64_t size) override;
    void Flush() override { file_.Flush(); }
    std::string WriteErrorText() const override { return file_.WriteErrorText(); }

    // The platform file, for what only files have (the name, the mode, setting times). The
    // kept position is dropped: the caller may move the file.
    platform::TFileStream& File() {
        position_ = kUnknown;
        return file_;
    }

  private:
    static constexpr int64_t kUnknown = -1;

    platform::TFileStream file_;
    // Where reads, writes and seeks through this stream left the file; kUnknown after an
    // error or a truncation, and before the first question. Saves a system call per
    // Position(), which the update engine asks for every entry.
    int64_t position_ = kUnknown;
};

}  // namespace parcelo
