/*
 * Keeps a copy of the archive's bytes from a given offset (its tail) in memory or in a temporary
 * file, so that the archive can be cut and written over, then the tail read back, copied out or
 * put back after the cut. Save first discards any earlier copy. Discard closes the stream and
 * removes the temporary file. The destructor discards the copy unless keep_ is set. Every copy
 * goes through one buffer that is allocated on first use.
 */
#include "archive/update/saved_tail.h"

#include <algorithm>
#include <utility>

#include "archive/core/errors.h"
#include "archive/core/native_codes.h"
#include "archive/streams/file_stream.h"
#include "archive/streams/memory_stream.h"
#include "archive/streams/stream_io.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace parcelo {
namespace {

// The copy buffer of tails and copied entries: large sequential transfers, bounded memory.
constexpr size_t kCopyBufferSize = 1 << 20;
constexpr char kTempPrefix[] = "FC";

}  // namespace

std::unique_ptr<TZAStream> OpenTempFileStream(const std::string& fileName) {
    return std::make_unique<TZAFileStream>(fileName, platform::fmCreate);
}

// Copies in chunks of at most the buffer's size: with a 1 MiB buffer, 2.5 MiB takes chunks of 1, 1
// and 0.5 MiB. A short write throws the native write error.
void CopyStreamRange(TZAStream& from, int64_t fromPosition, TZAStream& to, int64_t count,
                     std::vector<uint8_t>& buffer, std::string_view componentName) {
    // `from` and `to` may be one stream (never overlapping ranges): every read seeks.
    int64_t toPosition = to.Position();
    while (count > 0) {
        const size_t chunk = static_cast<size_t>(std::min<int64_t>(count, buffer.size()));
        ReadExactlyAt(from, fromPosition, buffer.data(), chunk);
        // The read may have moved a shared stream, so the write position is set again before each
        // write.
        to.Seek(toPosition, TSeekOrigin::Begin);
        if (to.Write(buffer.data(), chunk) != chunk) {
            throw EZAException::Create(kNativeWriteError, componentName);
        }
        fromPosition += static_cast<int64_t>(chunk);
        toPosition += static_cast<int64_t>(chunk);
        count -= static_cast<int64_t>(chunk);
    }
}

TZASavedTail::TZASavedTail(std::string componentName) : componentName_(std::move(componentName)) {}

TZASavedTail::~TZASavedTail() {
    if (!keep_) Discard();
}

std::vector<uint8_t>& TZASavedTail::Buffer() {
    if (buffer_.empty()) buffer_.resize(kCopyBufferSize);
    return buffer_;
}

void TZASavedTail::Save(TZAStream& archive, int64_t from, bool directoryOnly,
                        const std::string& folder, const TZATempStreamOpener& open) {
    Discard();
    // An offset past the end gives an empty tail, not a negative size.
    const int64_t size = std::max<int64_t>(archive.Size() - from, 0);
    try {
        // Memory holds only a directory-only tail within kMemoryLimit; anything else goes to a
        // temporary file.
        if (directoryOnly && size <= kMemoryLimit) {
            memory_ = std::make_unique<TZAMemoryStream>();
        } else {
            fileName_ = platform::CreateTempFile(folder, kTempPrefix);
            // An empty name means no file was made. The error names the pattern in the given
            // folder, or in the system temp folder when none was given.
            if (fileName_.empty()) {
                const std::string where = folder.empty() ? platform::TempFolder() : folder;
                throw platform::EFileStreamError(platform::EFileStreamError::fkCreate,
                                                 where + kTempPrefix + "*.tmp",
                                                 "No unique temporary file could be made.");
            }
            file_ = open(fileName_);
        }
        CopyStreamRange(archive, from, *Stream(), size, Buffer(), componentName_);
        // size_ is set only after the whole copy succeeds.
        size_ = size;
    } catch (...) {
        // Nothing of the archive has changed yet; a half-written copy is of no use to anyone.
        Discard();
        throw;
    }
}

size_t TZASavedTail::ReadAt(int64_t offset, void* buffer, size_t count) {
    // A read is clipped to the saved size; an offset outside it, or having no copy, returns 0.
    if (!Stream() || offset < 0 || offset >= size_) return 0;
    count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), size_ - offset));
    return parcelo::ReadAt(*Stream(), offset, buffer, count);
}

void TZASavedTail::CopyTo(int64_t offset, int64_t count, TZAStream& archive) {
    // A range outside the saved copy throws instead of copying short.
    if (!Stream() || offset < 0 || count < 0 || count > size_ - offset) {
        throw platform::EStreamError("Stream read error");
    }
    CopyStreamRange(*Stream(), offset, archive, count, Buffer(), componentName_);
}

void TZASavedTail::Restore(TZAStream& archive, int64_t cut) {
    // Seeking first puts the write position at the cut. The whole tail is then appended from
    // there.
    archive.Seek(cut, TSeekOrigin::Begin);
    archive.Truncate(cut);
    if (size_ > 0) CopyTo(0, size_, archive);
}

void TZASavedTail::Discard() noexcept {
    file_.reset();
    memory_.reset();
    if (!fileName_.empty()) platform::RemoveFile(fileName_);
    fileName_.clear();
    size_ = 0;
    keep_ = false;
}

}  // namespace parcelo
