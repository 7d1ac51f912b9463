// Self-extracting output: copying the archive behind the stub, the prefix test of the archive
// to copy, and the rewrite of the copied directory.
#include "archive/sfx/sfx_output.h"

#include <vector>

#include "archive/core/standalone_host.h"
#include "archive/directory/dir_manager.h"
#include "archive/format/records.h"
#include "archive/format/zip_format.h"
#include "archive/streams/file_stream.h"
#include "platform/file_stream.h"

namespace parcelo {

bool AppendArchive(TZAStream& output, TZAStream& archive, const TSFXProgress& progress) {
    output.Seek(0, TSeekOrigin::End);
    const int64_t total = archive.Size();
    archive.Seek(0, TSeekOrigin::Begin);
    const auto tell = [&](double percent, TZAProgressPhase phase) {
        return progress && progress(percent, phase);
    };
    bool complete = !tell(0, ppStart);
    std::vector<uint8_t> buffer(kSFXBlockSize);
    for (int64_t copied = 0; complete;) {
        // Before every block, also the first of an empty archive, as the events promise.
        const double percent = total > 0 ? static_cast<double>(copied) * 100 / total : 0;
        if (tell(percent, ppProcess)) {
            complete = false;
            break;
        }
        const size_t count = archive.Read(buffer.data(), buffer.size());
        copied += static_cast<int64_t>(count);
        if (count < buffer.size() && copied < total)
            complete = false;  // the archive shrank
        else if (output.Write(buffer.data(), count) != count)
            complete = false;
        if (copied >= total || count == 0) break;
    }
    if (tell(100, ppEnd)) complete = false;
    return complete;
}

TSFXSource DescribeDirectory(TZADirManager& manager) {
    TSFXSource source;
    const TZADirArray& dir = manager.Dir();
    source.HasPrefix = dir.EntryCount() == 0 ? manager.PrefixSize() > 0 : manager.HasPrefix();
    source.Offsets.reserve(static_cast<size_t>(dir.EntryCount()));
    source.Zip64Offsets.reserve(static_cast<size_t>(dir.EntryCount()));
    for (int32_t i = 0; i < dir.EntryCount(); ++i) {
        const TDirItem& item = dir.EntryRef(i);
        source.Offsets.push_back(EntryLocalHeaderOffset(item));
        source.Zip64Offsets.push_back(item.LocalHeaderOffset == zip::kMarker32);
    }
    return source;
}

TSFXSource DescribeArchiveFile(TZAStream& archive, const TZAHost& archiver) {
    TZADirManager manager(&archive, &archiver, false);
    manager.ReadDirectory();
    archive.Seek(0, TSeekOrigin::Begin);
    return DescribeDirectory(manager);
}

void RewriteOutputDirectory(TZAStream& output, int64_t stubSize, const TSFXSource& source,
                            const std::string& componentName, bool copiedEmpty) {
    // The manager reads names through its host's options: a host of the same name with OEM
    // conversion off carries the name bytes through unchanged. A conversion there and back is
    // not always the identity (bytes of one code page that the other lacks).
    TZAStandaloneHost bytesAsTheyAre;
    bytesAsTheyAre.Name = componentName;
    bytesAsTheyAre.Options.OEMFileNames = false;
    TZADirManager manager(&output, &bytesAsTheyAre, false);
    manager.MarkForeignStream();
    if (copiedEmpty) {
        manager.WriteDirectory(true);
        return;
    }
    manager.ReadDirectory();
    // The reader moves the offsets past the prefix it finds, but not those of folders, and
    // not at all when the first entry with data starts beyond the stub's length; the copy's
    // own directory says where every entry is.
    TZADirArray& dir = manager.Dir();
    if (static_cast<size_t>(dir.EntryCount()) == source.Offsets.size()) {
        for (int32_t i = 0; i < dir.EntryCount(); ++i) {
            const auto at = static_cast<size_t>(i);
            SetEntryLocalHeaderOffset(dir.EntryRef(i), source.Offsets[at] + stubSize,
                                      source.Zip64Offsets[at]);
        }
    }
    manager.WriteDirectory(false);
}

TSFXOutputFile::TSFXOutputFile(const std::string& fileName)
    : replacement_(fileName),
      stream_(std::make_unique<TZAFileStream>(replacement_.TempName(), platform::fmCreate)) {}

// Closed before the temporary file is removed (Windows refuses to remove an open file).
TSFXOutputFile::~TSFXOutputFile() { stream_.reset(); }

void TSFXOutputFile::Keep() {
    stream_->Flush();  // on the disk before it replaces anything
    stream_.reset();
    replacement_.Commit();
}

TZAStream& TSFXOutputFile::Stream() { return *stream_; }

}  // namespace parcelo
