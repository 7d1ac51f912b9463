// What replacing a file means on every system: the target's links followed, and the target
// checked and held open before the system's own temporary file and rename come in.
#include "platform/replacement_file.h"

#include "platform/file_kind.h"

namespace parcelo::platform {

void TFileReplacement::OpenTarget(std::string_view target) {
    target_ = std::string(target);
    if (IsLink(target_)) {
        target_ = ResolvedPath(target_);
        if (target_.empty())
            throw EFileStreamError(EFileStreamError::fkCreate, std::string(target),
                                   "It is a symbolic link to nothing that can be written");
    }
    switch (const TFileKind kind = FileKindOf(target_)) {
        case TFileKind::Folder:
        case TFileKind::Special:
            throw EFileStreamError(EFileStreamError::fkCreate, target_, NotRegularFileText(kind));
        case TFileKind::Regular:
            original_ = std::make_unique<TFileStream>(target_, fmOpenReadWrite | fmShareDenyWrite);
            break;
        case TFileKind::None:
            break;
    }
}

}  // namespace parcelo::platform
