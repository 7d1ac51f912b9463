// TZADirManager: writing the stub of a new archive, the central directory and the end
// records.
#include <vector>

#include "archive/core/errors.h"
#include "archive/core/native_codes.h"
#include "archive/directory/dir_manager.h"
#include "archive/format/byte_cursor.h"
#include "platform/file_stream.h"

namespace parcelo {
namespace {

constexpr size_t kCopyBufferSize = 1 << 20;

}  // namespace

void TZADirManager::WriteBlock(const std::vector<uint8_t>& bytes) {
    if (FStream->Write(bytes.data(), bytes.size()) != bytes.size()) {
        throw EZAException::Create(kNativeWriteError, ComponentName());
    }
}

// Copies the stub named by the component's SFXStub to the start of the (emptied) stream, so
// that the first entry follows it and its offsets count it. Raises the platform's file-stream
// error when the stub cannot be opened, native code 47 when it is larger than the first
// volume of a multi-volume archive, 46 when the stream takes less than given.
void TZADirManager::WritePrefix() {
    if (StubFileName().empty()) return;
    platform::TFileStream stub(StubFileName(), platform::fmOpenRead | platform::fmShareDenyNone);
    const int64_t volume = FirstVolumeSize();
    if (volume > 0 && stub.Size() > volume) {
        throw EZAException::Create(kNativeStubTooLarge, ComponentName());
    }
    FStream->Truncate(0);
    FStream->Seek(0, TSeekOrigin::Begin);
    std::vector<uint8_t> buffer(kCopyBufferSize);
    int64_t copied = 0;
    for (;;) {
        buffer.resize(kCopyBufferSize);
        buffer.resize(stub.Read(buffer.data(), buffer.size()));
        if (buffer.empty()) break;
        WriteBlock(buffer);
        copied += static_cast<int64_t>(buffer.size());
    }
    FPrefixSize = copied;
}

// Appends the Zip64 end record for a directory from `dirStart` to `position` and notes where
// it goes in the locator.
void TZADirManager::WriteZip64EndRecord(int64_t dirStart, int64_t position, ByteWriter& out) {
    FZip64End = MakeZip64EndRecord(static_cast<uint64_t>(FDir.EntryCount()),
                                   static_cast<uint64_t>(position - dirStart),
                                   static_cast<uint64_t>(dirStart));
    FZip64Locator = TZip64Locator{};
    FZip64Locator.Zip64EndOffset = static_cast<uint64_t>(position);
    EncodeZip64EndRecord(FZip64End, out);
}

void TZADirManager::WriteZip64Locator(ByteWriter& out) { EncodeZip64Locator(FZip64Locator, out); }

void TZADirManager::WriteDirectory(bool atEnd, TZAStream* stream) {
    if (stream && stream != FStream) SetStream(stream);
    // Finding the old directory runs the end record search, which replaces the comment.
    const std::string comment = FComment;
    const std::optional<int64_t> existing = atEnd ? std::nullopt : ExistingDirectoryStart();
    FComment = comment;
    const int64_t dirStart = existing ? FStream->Seek(*existing, TSeekOrigin::Begin)
                                      : FStream->Seek(0, TSeekOrigin::End);
    FStream->Truncate(dirStart);
    FDirStart = dirStart;

    // Directory and end records are built in memory and written in one piece.
    const bool oem = OemFileNames();
    std::vector<uint8_t> bytes;
    size_t estimate =
        zip::kZip64EndRecordSize + zip::kZip64LocatorSize + zip::kEndRecordSize + FComment.size();
    for (int32_t i = 0; i < FDir.EntryCount(); ++i) {
        const TDirItem& item = FDir.EntryRef(i);
        estimate += zip::kCentralHeaderSize + item.StoredName.size() + item.EntryComment.size() +
                    zip::kExtraBlockHeaderSize + item.ExtraLength;
    }
    bytes.reserve(estimate);
    ByteWriter out(bytes);
    for (int32_t i = 0; i < FDir.EntryCount(); ++i) {
        TDirItem& item = FDir.EntryRef(i);
        const size_t at = bytes.size();
        EncodeCentralHeader(item, oem, out);
        // The encoder writes each length from what follows it; the entry takes the same
        // values, so that its head is what the archive now holds.
        TDirItemHead written;
        ByteReader head(bytes.data() + at, zip::kCentralHeaderSize);
        DecodeCentralHead(head, written);
        item.NameLength = written.NameLength;
        item.ExtraLength = written.ExtraLength;
        item.CommentLength = written.CommentLength;
    }
    const uint64_t count = static_cast<uint64_t>(FDir.EntryCount());
    const int64_t position = dirStart + static_cast<int64_t>(bytes.size());
    const uint64_t dirSize = bytes.size();
    FHasZip64 = NeedsZip64EndRecords(static_cast<uint64_t>(position), count);
    if (FHasZip64) {
        WriteZip64EndRecord(dirStart, position, out);
        WriteZip64Locator(out);
    }
    FEndRecord = MakeEndRecord(count, dirSize, static_cast<uint64_t>(dirStart));
    FEndRecord.CommentLength = static_cast<uint16_t>(FComment.size());
    EncodeEndRecord(FEndRecord, FComment, out);
    WriteBlock(bytes);
    FHealth = dhWhole;  // the archive now holds a directory that agrees with its end record
}

}  // namespace parcelo
