// Test data for the unpacking and extraction tests (the archives in memory are built with
// tests/support's archive builder and read through its memory stream).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tests/support/memory_stream.h"
#include "tests/support/zip_builder.h"

namespace parcelo::testing {

// Deterministic test data: noise that does not compress, and text that compresses well.
inline TBytes Incompressible(size_t size, uint32_t seed = 1) {
    TBytes out(size);
    uint32_t x = seed * 2654435761u + 12345;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x >> 24);
    }
    return out;
}
inline TBytes Compressible(size_t size) {
    static const char kText[] = "Parcelo packs the files of a distribution. ";
    TBytes out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(kText[i % (sizeof kText - 1)]);
    return out;
}
inline TBytes BytesOf(std::string_view text) { return TBytes(text.begin(), text.end()); }

}  // namespace parcelo::testing
