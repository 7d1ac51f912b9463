// Recognises a PE file signed with Authenticode, whose certificate table is appended behind
// everything else, so behind an archive that a setup program carries.
#pragma once

#include <cstdint>
#include <optional>

#include "archive/streams/stream.h"

namespace parcelo {

// The position of the certificate table when `stream` is a PE file (MZ header, "PE\0\0",
// a PE32 or PE32+ optional header) whose security directory (data directory 4) names a
// table of at least 8 bytes that lies behind the headers and ends exactly at the end of the
// stream. Empty for anything else, unsigned executables included. Reads only headers;
// raises what the stream raises; leaves the stream's position where it was.
std::optional<int64_t> CertificateTableStart(TZAStream& stream);

}  // namespace parcelo
