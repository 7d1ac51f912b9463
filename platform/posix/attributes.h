// Windows attribute bits synthesised from a stat(2) result (see platform/files.h).
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "platform/files.h"

namespace parcelo::platform::posix {

inline uint32_t AttributesOf(const struct stat& st) {
    uint32_t attr = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
    if ((st.st_mode & S_IWUSR) == 0) attr |= faReadOnly;
    return attr;
}

}  // namespace parcelo::platform::posix
