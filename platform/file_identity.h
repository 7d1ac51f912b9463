// The identity of a file or folder: what tells two names of one file apart from two files,
// whatever the spelling, hard links and symbolic links included (POSIX: device and inode;
// Windows: volume serial number and file index).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace parcelo::platform {

struct TFileIdentity {
    uint64_t Volume = 0;
    uint64_t Index = 0;

    friend bool operator==(const TFileIdentity& a, const TFileIdentity& b) {
        return a.Volume == b.Volume && a.Index == b.Index;
    }
    friend bool operator!=(const TFileIdentity& a, const TFileIdentity& b) { return !(a == b); }
    friend bool operator<(const TFileIdentity& a, const TFileIdentity& b) {
        return a.Volume != b.Volume ? a.Volume < b.Volume : a.Index < b.Index;
    }
};

// The identity of the existing file or folder `path` names (links followed); empty when there
// is none or the system cannot tell. Windows opens it without any access, so that no share
// mode of another program stands in the way.
std::optional<TFileIdentity> FileIdentityOf(std::string_view path);

// A file's identity with its size in bytes (0 for a folder), both from one question to the
// system: what a folder listing is compared with when only a file of that size can be the one.
struct TFileIdentityAndSize {
    TFileIdentity Identity;
    int64_t Size = 0;
};

// As FileIdentityOf, with the size of what `path` names.
std::optional<TFileIdentityAndSize> FileIdentityAndSizeOf(std::string_view path);

}  // namespace parcelo::platform
