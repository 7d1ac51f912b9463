// Directory test fixtures: a component whose directory manager a test may look at, and
// little-endian stores for breaking one field of an archive built in memory (the streams and
// the archive builder are tests/support's, included here for every directory test).
#pragma once

#include <cstdint>
#include <vector>

#include "archive/archiver.h"
#include "archive/directory/dir_manager.h"
#include "tests/support/file_bytes.h"
#include "tests/support/memory_stream.h"
#include "tests/support/zip_builder.h"

namespace parcelo::testing {

// A component whose directory manager a test may look at, and whose repair flag it may clear.
class TDirArchiver : public TZipArchiver {
  public:
    using TZipArchiver::TZipArchiver;
    TZADirManager& Manager() { return *FDirManager; }
    bool HasManager() const { return FDirManager != nullptr; }
    using TZipArchiver::FRepair;
};

// Little-endian stores into fixture bytes, for breaking one field.
inline void Put16(std::vector<uint8_t>& bytes, int64_t at, uint16_t v) {
    for (int i = 0; i < 2; ++i)
        bytes[static_cast<size_t>(at + i)] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put32(std::vector<uint8_t>& bytes, int64_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(at + i)] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put64(std::vector<uint8_t>& bytes, int64_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        bytes[static_cast<size_t>(at + i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace parcelo::testing
