// POSIX: the temporary file beside the target, rename(2) over it. The original stays open (and
// locked) until the rename is done, so no other writer of this system slips in between.
#include "platform/replacement_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_kind.h"
#include "platform/paths.h"

namespace parcelo::platform {
namespace {

mode_t DefaultPermissions() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

TFileReplacement::TFileReplacement(std::string_view target) {
    OpenTarget(target);
    std::string folder(ExtractFilePath(target_));
    temp_ = CreateTempFile(folder.empty() ? "./" : folder, ".pcl");
    if (temp_.empty())
        throw EFileStreamError(EFileStreamError::fkCreate, target_, std::strerror(errno));
    // The new file is what the old one was to everyone but its content.
    struct stat st;
    if (original_ && ::stat(target_.c_str(), &st) == 0) {
        if (::chown(temp_.c_str(), st.st_uid, st.st_gid) != 0) {
            // Only the owner's own files can be given away: the new file stays ours.
        }
        ::chmod(temp_.c_str(), st.st_mode & 07777);
    } else {
        ::chmod(temp_.c_str(), DefaultPermissions());
    }
}

TFileReplacement::~TFileReplacement() {
    if (!committed_) ::unlink(temp_.c_str());
}

void TFileReplacement::Commit() {
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp_.c_str());
        committed_ = true;  // nothing left to remove
        throw EFileStreamError(EFileStreamError::fkCreate, target_, std::strerror(error));
    }
    committed_ = true;
    original_.reset();
}

}  // namespace parcelo::platform
