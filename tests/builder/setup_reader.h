// Reads a setup program made by Create Setup with our own engine: its entries in directory
// order, the stub in front of the archive, and the entries' bytes extracted into a folder.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archiver.h"
#include "archive/directory/dir_manager.h"

namespace parcelo::testing {

struct TSetupEntry {
    std::string name;  // stored name, back in the ANSI code page
    uint16_t method = 0;
    uint16_t modTime = 0, modDate = 0;
    uint32_t size = 0;
    uint32_t localHeaderOffset = 0;  // counts from the setup program's first byte
};

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class TSetupReader : public TZipArchiver {
  public:
    // Opens `setupPath` read only as a possibly self-extracting archive; raises what Open raises.
    explicit TSetupReader(const std::string& setupPath) {
        FileName = setupPath;
        Open(kZAModeReadOnly);
    }

    std::vector<TSetupEntry> Entries() const {
        std::vector<TSetupEntry> entries;
        const TZADirArray& dir = FDirManager->Dir();
        for (int32_t i = 0; i < dir.EntryCount(); ++i) {
            const TDirItem& item = dir.EntryRef(i);
            entries.push_back({item.StoredName, item.Method, item.ModTime, item.ModDate,
                               item.UncompressedSize, item.LocalHeaderOffset});
        }
        return entries;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const TSetupEntry& entry : Entries()) names.push_back(entry.name);
        return names;
    }

    // Extracts every entry below `folder` (final separator).
    void ExtractAll(const std::string& folder) {
        BaseDir = folder;
        Extract("*.*");
    }
};

}  // namespace parcelo::testing
