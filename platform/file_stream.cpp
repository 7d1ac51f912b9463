// The system-independent part of TFileStream: ownership of the open file.
#include "platform/file_stream.h"

#include <utility>

namespace parcelo::platform {

TFileStream::~TFileStream() { Close(); }

// Takes over the handle and leaves kNoHandle in the source, so only this object's destructor
// closes the file.
TFileStream::TFileStream(TFileStream&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)),
      fileName_(std::move(other.fileName_)),
      mode_(other.mode_),
      openSize_(other.openSize_),
      writeError_(other.writeError_) {}

TFileStream& TFileStream::operator=(TFileStream&& other) noexcept {
    if (this != &other) {
        // Closes this stream's own file before taking the other's; the self check keeps it from
        // closing the file it would take.
        Close();
        handle_ = std::exchange(other.handle_, kNoHandle);
        fileName_ = std::move(other.fileName_);
        mode_ = other.mode_;
        openSize_ = other.openSize_;
        writeError_ = other.writeError_;
    }
    return *this;
}

}  // namespace parcelo::platform
