// Update engine test fixtures: a component whose file selection is scripted by the test (it
// appends or replaces entries with the fields file selection gives them), a stream double
// that fails the Nth write, seek or truncate (or runs out of room), and readers that check an
// archive through the engine's own directory reader and unpacker; the test fixture of the
// update tests (a temporary folder with sources, a component prepared on the archive there).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/archiver.h"
#include "archive/directory/dir_manager.h"
#include "archive/extract/unpack.h"
#include "archive/format/records.h"
#include "archive/format/zip_format.h"
#include "archive/streams/file_stream.h"
#include "archive/streams/memory_stream.h"
#include "platform/file_stream.h"
#include "tests/archive/directory/dir_fixture.h"
#include "tests/support/temp_folder.h"

namespace parcelo::testing {

using Bytes = std::vector<uint8_t>;

// Deterministic data: `noisy` cannot be compressed, otherwise repetitive text.
inline Bytes MakeData(size_t size, uint32_t seed, bool noisy = false) {
    Bytes data(size);
    static const char kText[] = "Parcelo writes one setup program from many files. ";
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        data[i] = noisy ? static_cast<uint8_t>(seed >> 24)
                        : static_cast<uint8_t>(kText[(i + seed % 3) % (sizeof kText - 1)]);
    }
    return data;
}

// Shared by every stream double of one test: counts writes, seeks and truncates and fails the
// one numbered FailAt (from 1); 0 fails none.
struct TFaults {
    enum TKind { Throw, Short };
    int FailAt = 0;
    TKind Kind = Throw;
    int Ops = 0;
    int Flushes = 0;
    // The size a stream may grow to; a write beyond it is short, like on a full disk.
    int64_t MaxSize = INT64_MAX;

    bool Fails() { return ++Ops == FailAt; }
    bool Failed() const { return FailAt > 0 && Ops >= FailAt; }
};

// A stream that hands every call to `inner` and fails as its TFaults say.
class TFaultyStream : public TZAStream {
  public:
    TFaultyStream(std::unique_ptr<TZAStream> inner, std::shared_ptr<TFaults> faults)
        : inner_(std::move(inner)), faults_(std::move(faults)) {}

    size_t Read(void* buffer, size_t count) override { return inner_->Read(buffer, count); }
    size_t Write(const void* buffer, size_t count) override {
        if (faults_->Fails()) {
            if (faults_->Kind == TFaults::Throw) throw platform::EStreamError("Stream write error");
            return 0;
        }
        const int64_t room = std::max<int64_t>(faults_->MaxSize - inner_->Position(), 0);
        if (room < static_cast<int64_t>(count)) full_ = true;
        return inner_->Write(buffer, static_cast<size_t>(std::min<int64_t>(count, room)));
    }
    // What a full disk tells, once a write has come short for want of room.
    std::string WriteErrorText() const override {
        return full_ ? "No space left on device" : std::string();
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        if (faults_->Fails()) throw platform::EStreamError("Stream seek error");
        return inner_->Seek(offset, origin);
    }
    int64_t Position() override { return inner_->Position(); }
    int64_t Size() override { return inner_->Size(); }
    void Truncate(int64_t size) override {
        if (faults_->Fails()) throw platform::EStreamError("Stream write error");
        inner_->Truncate(size);
    }
    void Flush() override {
        ++faults_->Flushes;
        inner_->Flush();
    }

  private:
    bool full_ = false;
    std::unique_ptr<TZAStream> inner_;
    std::shared_ptr<TFaults> faults_;
};

// One new entry as file selection records it.
struct TNewEntry {
    std::string Source;      // full path of the source file (or folder)
    std::string StoredName;  // "/" separators; a folder ends in "/"
    uint8_t Mode = 6;        // compression mode 0..9
    bool Folder = false;
    int64_t FoundSize = -1;  // the size the selection found; -1: not known
};

// A TZipArchiver whose SelectFiles runs the test's script instead of searching the disk, and
// whose archive and temporary streams can be put behind TFaultyStream.
class TUpdateArchiver : public TZipArchiver {
  public:
    TUpdateArchiver() : TZipArchiver("Archiver") {}

    // Run by SelectFiles (inside Add).
    std::function<void(TUpdateArchiver&)> Select;
    // Applied to the archive stream (WrapArchive) and to every temporary stream.
    std::shared_ptr<TFaults> Faults;
    std::vector<std::string> TempFiles;  // every temporary file the engine opened

    TZADirArray& Dir() { return FDirManager->Dir(); }
    TZADirManager& Manager() { return *FDirManager; }

    // Appends a new entry, marked poAdd, with the fields file selection fills in.
    void AppendEntry(const TNewEntry& e) {
        TZADirArray& dir = Dir();
        const int32_t i = dir.EntryCount();
        TDirItem item;
        Fill(item, e);
        item.PendingOperation = poAdd;
        dir.Resize(i + 1);
        dir.SetEntry(i, item);
        CompressEarly(i);  // as file selection hands it over
    }
    // Marks entry `index` for replacement from `source`, in place, poUpdate.
    void ReplaceEntry(int32_t index, const std::string& source, uint8_t mode = 6) {
        TDirItem& item = Dir().EntryRef(index);
        Fill(item, {source, item.StoredName, mode, false});
        item.PendingOperation = poUpdate;
        CompressEarly(index);
    }
    // Adds the entries through Add (one batch).
    void AddEntries(const std::vector<TNewEntry>& entries) {
        Select = [entries](TUpdateArchiver& a) {
            for (const TNewEntry& e : entries) a.AppendEntry(e);
        };
        Add("*.*");
    }
    // Replaces entry `index` from `source` through Add (one batch).
    void ReplaceWith(int32_t index, const std::string& source, uint8_t mode = 6) {
        Select = [index, source, mode](TUpdateArchiver& a) { a.ReplaceEntry(index, source, mode); };
        Add(Dir().EntryRef(index).StoredName);
    }
    // Puts the open archive stream behind TFaultyStream with `Faults`.
    void WrapArchive() {
        std::unique_ptr<TZAStream> inner = std::move(FOwnedStream);
        FOwnedStream = std::make_unique<TFaultyStream>(std::move(inner), Faults);
        FStream = FOwnedStream.get();
        FDirManager->SetStream(FStream);
    }

  protected:
    void SelectFiles(const std::vector<std::string>&, int32_t, bool, bool,
                     const std::vector<std::string>&) override {
        if (Select) Select(*this);
    }
    std::unique_ptr<TZAStream> OpenTempStream(const std::string& fileName) override {
        TempFiles.push_back(fileName);
        auto stream = TZipArchiver::OpenTempStream(fileName);
        if (!Faults) return stream;
        return std::make_unique<TFaultyStream>(std::move(stream), Faults);
    }

  private:
    void Fill(TDirItem& item, const TNewEntry& e) {
        item.Signature = zip::kCentralHeaderSignature;
        item.VersionMadeBy = item.VersionNeeded = EntryVersion(Options.OEMFileNames, false);
        item.Flags = e.Folder ? zip::kFlagFolder : (Password.empty() ? 0 : zip::kFlagEncrypted);
        item.Method = e.Folder || e.Mode == 0 ? zip::kMethodStored : zip::kMethodDeflate;
        item.PendingMode = e.Folder ? 0 : e.Mode;
        item.ModTime = 0x6000;  // 12:00:00
        item.ModDate = 0x5B8D;  // 2025-12-13
        item.Crc32 = e.Folder ? 0 : 0xFFFFFFFF;
        item.CompressedSize = item.UncompressedSize = 0;
        item.ExternalAttributes = e.Folder ? zip::kAttrFolder : zip::kAttrArchive;
        item.LocalHeaderOffset = 0;
        item.StoredName = e.StoredName;
        item.NameLength = static_cast<uint16_t>(std::min<size_t>(e.StoredName.size(), 0xFFFF));
        item.SourceFileName = e.Source;
        item.SourceSizeFound = e.FoundSize;
        item.PendingPassword = Password;
        item.Marked = true;
    }
};

// An archive as the engine's own directory reader sees it.
struct TReadBack {
    std::vector<TDirItem> Entries;
    int64_t DirStart = 0;
    int64_t PrefixSize = 0;
};

inline TReadBack ReadArchive(const std::string& path) {
    TZAFileStream stream(path, platform::fmOpenRead | platform::fmShareDenyNone);
    TZADirManager manager(&stream, nullptr, false);
    manager.ReadDirectory();
    TReadBack result;
    for (int32_t i = 0; i < manager.Dir().EntryCount(); ++i)
        result.Entries.push_back(manager.Dir().GetEntry(i));
    result.DirStart = manager.DirStart();
    result.PrefixSize = manager.PrefixSize();
    return result;
}

// The data of `entry` unpacked (sizes and CRC-32 checked) by the engine's unpacker; false in
// `ok` when the unpacker refuses.
inline Bytes UnpackEntry(const std::string& path, const TDirItem& entry, int64_t dirStart,
                         bool* ok = nullptr) {
    TZAFileStream stream(path, platform::fmOpenRead | platform::fmShareDenyNone);
    TZAMemoryStream output;
    TZAUnpacker unpacker;
    TZAUnpackRun run;
    run.DirStart = dirStart;
    bool good = false;
    try {
        stream.Seek(EntryLocalHeaderOffset(entry), TSeekOrigin::Begin);
        good = unpacker.UnpackItemData(stream, output, entry, run);
    } catch (const std::exception&) {
        good = false;
    }
    if (ok) *ok = good;
    return output.Bytes();
}

// A temporary folder with a "tmp" folder for the engine's temporary files and a few sources.
class UpdateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tempDir_ = folder_ / "tmp";
        platform::CreateFolders(tempDir_);
        archive_ = folder_ / "test.zip";
    }

    // Writes a source file and returns its path.
    std::string Source(const std::string& name, const Bytes& data) {
        const std::string path = folder_ / name;
        WriteFileBytes(path, data);
        return path;
    }

    // A component on the archive file, TempDir set, failures answered with `action`.
    void Prepare(TUpdateArchiver& a, TZAAction action = fxaAbort) {
        a.FileName = archive_;
        a.TempDir = tempDir_;
        a.OnProcessFileFailure = [this, action](TZABaseArchiver&, const std::string& name,
                                                TZAProcessOperation, int32_t native, int32_t,
                                                const std::string& message, TZAAction& answer) {
            failures_.push_back({name, native, message});
            answer = action;
        };
    }

    // Creates the archive with three entries a.txt, b.txt, c.txt; returns their data.
    std::vector<Bytes> MakeThreeEntryArchive() {
        std::vector<Bytes> data{MakeData(1000, 1), MakeData(70000, 2, true), MakeData(5000, 3)};
        TUpdateArchiver a;
        Prepare(a);
        a.Open(kZAModeCreate);
        a.AddEntries({{Source("a.txt", data[0]), "a.txt"},
                      {Source("b.txt", data[1]), "b.txt"},
                      {Source("c.txt", data[2]), "c.txt"}});
        a.Close();
        return data;
    }

    // The three-entry archive before the update under test: the entries' data, the file's
    // bytes and its directory (taken apart by the test: `auto [data, before, old] = ...`).
    struct TThreeEntries {
        std::vector<Bytes> data;
        Bytes bytes;
        TReadBack dir;
    };
    TThreeEntries MakeThreeEntryArchiveAsItWas() {
        std::vector<Bytes> data = MakeThreeEntryArchive();
        return {std::move(data), ReadFileBytes(archive_), ReadArchive(archive_)};
    }

    // Replaces entry `index` of the archive file by `data` through Add, in a component of its
    // own; returns `data`.
    Bytes ReplaceInArchive(int32_t index, const Bytes& data) {
        TUpdateArchiver a;
        Prepare(a);
        a.Open();
        a.ReplaceWith(index, Source("replacement.bin", data));
        a.Close();
        return data;
    }

    // Files with the prefix "FC" in TempDir.
    std::vector<std::string> TempFilesLeft() const {
        std::vector<std::string> names;
        for (const auto& f : std::filesystem::directory_iterator(std::filesystem::u8path(tempDir_)))
            if (f.path().filename().string().rfind("FC", 0) == 0)
                names.push_back(f.path().string());
        return names;
    }

    // Checks that every entry of the archive unpacks to `expected` in order.
    void ExpectContents(const std::vector<std::string>& names, const std::vector<Bytes>& expected) {
        const TReadBack back = ReadArchive(archive_);
        ASSERT_EQ(back.Entries.size(), names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(back.Entries[i].StoredName, names[i]);
            bool ok = false;
            EXPECT_EQ(UnpackEntry(archive_, back.Entries[i], back.DirStart, &ok), expected[i]);
            EXPECT_TRUE(ok);
        }
    }

    struct TFailure {
        std::string Name;
        int32_t Native;
        std::string Message;
    };

    TTempFolder folder_;
    std::string tempDir_;
    std::string archive_;
    std::vector<TFailure> failures_;
};

// The bytes of a local record (header, name, extra, data) of `entry` in `file`.
inline Bytes LocalRecord(const Bytes& file, const TDirItem& entry) {
    const size_t at = static_cast<size_t>(EntryLocalHeaderOffset(entry));
    ByteReader in(file.data() + at, file.size() - at);
    TLocalFileHeader header;
    EXPECT_TRUE(DecodeLocalHeader(in, header));
    const size_t length = zip::kLocalHeaderSize + header.NameLength + header.ExtraLength +
                          static_cast<size_t>(EntryCompressedSize(entry));
    return Bytes(file.begin() + static_cast<ptrdiff_t>(at),
                 file.begin() + static_cast<ptrdiff_t>(at + length));
}

}  // namespace parcelo::testing
