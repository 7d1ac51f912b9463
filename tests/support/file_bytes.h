// Whole files by their ANSI names, through the platform's file streams (as the engine names
// files).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_stream.h"

namespace parcelo::testing {

// A file that cannot be read gives no bytes.
inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    try {
        platform::TFileStream file(path, platform::fmOpenRead | platform::fmShareDenyNone);
        bytes.resize(static_cast<size_t>(file.Size()));
        size_t done = 0;
        for (size_t n;
             done < bytes.size() && (n = file.Read(bytes.data() + done, bytes.size() - done)) > 0;)
            done += n;
        bytes.resize(done);
    } catch (const platform::EStreamError&) {
        bytes.clear();
    }
    return bytes;
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    platform::TFileStream file(path, platform::fmCreate);
    if (file.Write(bytes.data(), bytes.size()) != bytes.size())
        throw platform::EStreamError("Stream write error");
}

// The same for bytes held in a string. Reading throws EStreamError when the file cannot be
// opened; a short read or write throws too.
inline std::string ReadFileText(const std::string& path) {
    platform::TFileStream file(path, platform::fmOpenRead | platform::fmShareDenyNone);
    std::string bytes(static_cast<size_t>(file.Size()), '\0');
    if (file.Read(bytes.data(), bytes.size()) != bytes.size())
        throw platform::EStreamError("Stream read error");
    return bytes;
}

inline void WriteFileText(const std::string& path, std::string_view bytes) {
    platform::TFileStream file(path, platform::fmCreate);
    if (file.Write(bytes.data(), bytes.size()) != bytes.size())
        throw platform::EStreamError("Stream write error");
}

}  // namespace parcelo::testing
