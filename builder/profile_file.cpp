// Profile files on disk: the whole file is written or read in one go, through the
// platform's file streams so that failures raise the platform's file errors.
#include "builder/profile.h"
#include "platform/file_stream.h"

namespace parcelo::builder {

void WriteProfile(const std::string& path, const Profile& profile) {
    const std::string bytes = ProfileBytes(profile);
    platform::TFileStream file(path, platform::fmCreate);
    if (file.Write(bytes.data(), bytes.size()) != bytes.size())
        throw platform::EStreamError("Stream write error");
}

ProfileLines ReadProfileLines(const std::string& path) {
    platform::TFileStream file(path, platform::fmOpenRead | platform::fmShareDenyWrite);
    std::string text;
    char buffer[16384];
    while (size_t got = file.Read(buffer, sizeof buffer)) text.append(buffer, got);
    return SplitProfileLines(text);
}

}  // namespace parcelo::builder
