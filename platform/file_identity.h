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

}  // namespace parcelo::platform
