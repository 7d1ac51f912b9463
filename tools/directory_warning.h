// The warning of a command that read a damaged archive: the directory was rebuilt from the
// local headers or disagrees with its end record. The command did what it could with the
// entries it found; the warning then makes it end with status 1.
#pragma once

#include "archive/archiver.h"

namespace parcelo::cli {

// Raises (std::runtime_error) for a piece of a spanned archive, which no command reads.
void RefuseSpannedPiece(const TZABaseArchiver& archiver);

// Prints the warning for the open archive of `archiver` on standard error when its directory
// is damaged, and returns kExitFailed then; otherwise returns `status`.
int WarnIfDamaged(const TZABaseArchiver& archiver, int status);

}  // namespace parcelo::cli
