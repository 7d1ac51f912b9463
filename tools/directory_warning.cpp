/*
 * Implements the refusal of spanned pieces and the damaged-directory warning; WarnIfDamaged passes
 * the command's own status through only when the directory is whole.
 */
#include "tools/directory_warning.h"

#include <cstdio>
#include <stdexcept>

#include "tools/commands.h"

namespace parcelo::cli {

void RefuseSpannedPiece(const TZABaseArchiver& archiver) {
    if (archiver.SpannedPiece()) throw std::runtime_error("spanned archives are not supported");
}

int WarnIfDamaged(const TZABaseArchiver& archiver, int status) {
    const int count = archiver.Directory().EntryCount();
    switch (archiver.DirectoryHealth()) {
        case dhWhole:
            return status;
        case dhRebuilt:
            // Standard output is flushed first so that the warning comes after the report lines
            // already printed rather than among them.
            std::fflush(stdout);
            std::fprintf(stderr,
                         "warning: the archive's central directory is missing or damaged; %d "
                         "entries were recovered from their local headers\n",
                         count);
            break;
        case dhInconsistent:
            std::fflush(stdout);
            std::fprintf(stderr,
                         "warning: the archive's central directory does not agree with its end "
                         "records; %d entries were read from the directory\n",
                         count);
            break;
    }
    // Either damaged state ends here with status 1, whatever status the command itself returned.
    return kExitFailed;
}

}  // namespace parcelo::cli
