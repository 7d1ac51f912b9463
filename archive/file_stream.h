// TZAFileStream: the engine's stream over a platform file. The one road from the engine to a
// file: the component opens its archive through it, the update engine its temporary file.
#pragma once

#include <cstdint>
#include <string_view>

#include "archive/stream.h"
#include "platform/file_stream.h"

namespace parcelo {

class TZAFileStream : public TZAStream {
public:
    // Opens `fileName` with a platform open mode (platform::fmCreate, or an access mode with a
    // share mode). Raises platform::EFileStreamError when the file cannot be created or opened.
    TZAFileStream(std::string_view fileName, uint16_t mode) : file_(fileName, mode) {}

    size_t Read(void* buffer, size_t count) override { return file_.Read(buffer, count); }
    size_t Write(const void* buffer, size_t count) override { return file_.Write(buffer, count); }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Position() override { return file_.Position(); }
    int64_t Size() override { return file_.Size(); }
    void Truncate(int64_t size) override { file_.Truncate(size); }
    void Flush() override { file_.Flush(); }

    // The platform file, for what only files have (the name, the mode, setting times).
    platform::TFileStream& File() { return file_; }

private:
    platform::TFileStream file_;
};

}  // namespace parcelo
