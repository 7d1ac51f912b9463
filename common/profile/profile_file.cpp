// Profile files on disk: the whole file is written or read in one go, through the
// platform's file streams so that failures raise the platform's file errors.
#include <string>

#include "common/profile/profile.h"
#include "platform/file_stream.h"

namespace parcelo::builder {

void WriteProfile(const std::string& path, const Profile& profile) {
    WriteProfileBytes(path, ProfileBytes(profile));
}

void WriteProfileBytes(const std::string& path, std::string_view bytes) {
    platform::TFileStream file(path, platform::fmCreate);
    if (file.Write(bytes.data(), bytes.size()) != bytes.size())
        throw platform::EStreamError("Stream write error. " + file.WriteErrorText());
}

std::string ReadProfileBytes(const std::string& path) {
    platform::TFileStream file(path, platform::fmOpenRead | platform::fmShareDenyWrite);
    std::string bytes;
    char buffer[16384];
    while (size_t got = file.Read(buffer, sizeof buffer)) {
        // A file that keeps growing while it is read must not take all memory.
        if (bytes.size() + got > kMaxProfileBytes)
            throw platform::EStreamError("Profile \"" + path + "\" is larger than " +
                                         std::to_string(kMaxProfileBytes >> 20) +
                                         " MB: it is no profile");
        bytes.append(buffer, got);
    }
    return bytes;
}

ProfileLines ReadProfileLines(const std::string& path) {
    return SplitProfileLines(ReadProfileBytes(path));
}

}  // namespace parcelo::builder
