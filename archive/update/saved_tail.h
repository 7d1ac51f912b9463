// The saved tail of an update: the archive bytes from the cut position to the end of the
// file, kept aside while the update rewrites that part of the archive, so that unchanged
// entries can be copied back behind the new ones and a failed update can put the file back
// byte for byte.
//
// A tail that holds entries goes to a temporary file named "FC..." in the update's temporary
// folder; a tail that holds only the old central directory and end records (an update that
// appends) stays in memory, so appending never creates a temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/streams/stream.h"

namespace parcelo {

// Opens the temporary file `fileName` (already created, empty) for writing and reading.
// Raises what opening raises (platform::EFileStreamError).
using TZATempStreamOpener = std::function<std::unique_ptr<TZAStream>(const std::string& fileName)>;

// The opener used outside tests: a TZAFileStream in create mode.
std::unique_ptr<TZAStream> OpenTempFileStream(const std::string& fileName);

// Copies `count` bytes from `from` at `fromPosition` to `to` at its current position through
// `buffer` (bounded, at least one byte). Raises platform::EStreamError ("Stream read error")
// when `from` ends early, and EZAException native code 46 (naming `componentName`) when `to`
// takes fewer bytes than given.
void CopyStreamRange(TZAStream& from, int64_t fromPosition, TZAStream& to, int64_t count,
                     std::vector<uint8_t>& buffer, std::string_view componentName);

class TZASavedTail {
  public:
    // Bytes of a directory-only tail kept in memory; a longer one goes to a file.
    static constexpr int64_t kMemoryLimit = 64 << 20;

    // `componentName` begins the messages of the EZAException raised here.
    explicit TZASavedTail(std::string componentName);
    // Deletes the temporary file unless Keep() was called.
    ~TZASavedTail();
    TZASavedTail(const TZASavedTail&) = delete;
    TZASavedTail& operator=(const TZASavedTail&) = delete;

    // Saves the bytes of `archive` from `from` to its end: in memory when `directoryOnly` and
    // they fit kMemoryLimit, else in a new temporary file with prefix "FC" in `folder` (the
    // system's temporary folder when empty), opened through `open`. Every failure deletes
    // the temporary file and leaves the archive untouched; raises platform::EFileStreamError
    // when no temporary file can be made or opened, EZAException 46 when it takes fewer bytes
    // than given, and the streams' errors.
    void Save(TZAStream& archive, int64_t from, bool directoryOnly, const std::string& folder,
              const TZATempStreamOpener& open);

    int64_t Size() const { return size_; }
    // The temporary file's path; empty for a tail in memory or none.
    const std::string& FileName() const { return fileName_; }

    // Reads up to `count` bytes at tail offset `offset`; returns how many there were.
    size_t ReadAt(int64_t offset, void* buffer, size_t count);
    // Copies `count` bytes at tail offset `offset` to `archive`'s position. Raises as
    // CopyStreamRange (a range past the tail's end is a read error).
    void CopyTo(int64_t offset, int64_t count, TZAStream& archive);
    // Puts the archive back as it was when saved: cut at `cut`, the whole tail behind it.
    // Raises the streams' errors and EZAException 46; the tail is kept then.
    void Restore(TZAStream& archive, int64_t cut);
    // Closes and deletes the temporary file and forgets the tail. Never raises.
    void Discard() noexcept;
    // A restore failed: the temporary file is the only copy of the old entries and is left
    // on disk for whoever repairs the archive.
    void Keep() noexcept { keep_ = true; }

  private:
    std::string componentName_;
    std::unique_ptr<TZAStream> file_;  // the temporary file while the tail is in it
    std::string fileName_;
    std::unique_ptr<TZAStream> memory_;  // a tail kept in memory
    int64_t size_ = 0;
    bool keep_ = false;
    std::vector<uint8_t> buffer_;  // the copy buffer, allocated on first use

    TZAStream* Stream() const { return file_ ? file_.get() : memory_.get(); }
    std::vector<uint8_t>& Buffer();
};

}  // namespace parcelo
