// Profile files on disk: the whole file is written or read in one go.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "builder/profile.h"

namespace parcelo::builder {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void RaiseFileError(const char* what, const std::string& path, int error) {
    throw ProfileFileError(std::string(what) + " \"" + path + "\". " + std::strerror(error));
}

}  // namespace

void WriteProfile(const std::string& path, const Profile& profile) {
    const std::string bytes = ProfileBytes(profile);
    FileHandle file(std::fopen(path.c_str(), "wb"));
    if (!file) RaiseFileError("Cannot create file", path, errno);
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // Closing flushes: a full disk may only show here.
    written = std::fclose(file.release()) == 0 && written;
    if (!written) RaiseFileError("Cannot write file", path, errno);
}

ProfileLines ReadProfileLines(const std::string& path) {
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) RaiseFileError("Cannot open file", path, errno);
    std::string text;
    char buffer[16384];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, got);
    if (std::ferror(file.get())) RaiseFileError("Cannot read file", path, errno);
    return SplitProfileLines(text);
}

}  // namespace parcelo::builder
