/*
 * Gives the words for a file kind in messages and the reason a file that is not regular is
 * refused.
 */
#include "platform/file_kind.h"

namespace parcelo::platform {

std::string FileKindText(TFileKind kind) {
    switch (kind) {
        case TFileKind::None:
            return "nothing";
        case TFileKind::Regular:
            return "a regular file";
        case TFileKind::Folder:
            return "a folder";
        case TFileKind::Special:
            // Special, or any other value, ends in the device text below.
            break;
    }
    return "a device, FIFO or socket";
}

std::string NotRegularFileText(TFileKind kind) {
    return "It is " + FileKindText(kind) + ", not a regular file";
}

}  // namespace parcelo::platform
