// The file a command writes (an archive, a setup program), made in a temporary file beside it
// that takes its place by one atomic rename once complete: a command that fails, is cancelled
// or killed at any moment leaves an existing file as it was, and never a half-written one.
#pragma once

#include <optional>
#include <string>

#include "platform/file_identity.h"
#include "platform/replacement_file.h"

namespace parcelo::cli {

class TOutputReplacement {
  public:
    // Checks `target` (absent, a regular file or a link to one; anything else is refused with
    // the platform's EFileStreamError before anything is touched) and holds an existing one
    // against other writers. `keepContent`: the work file starts as a copy of the target
    // (an archive to add to); otherwise it starts empty.
    TOutputReplacement(const std::string& target, bool keepContent);

    // The temporary file the command writes.
    const std::string& WorkFile() const { return replacement_.TempName(); }
    // Whether the target existed.
    bool TargetExisted() const { return identity_.has_value(); }
    // Whether `path` names the target file itself, under any name (hard or symbolic links).
    bool IsTarget(const std::string& path) const;
    // Puts the work file in the target's place; raises the platform's EFileStreamError.
    void Commit() { replacement_.Commit(); }

  private:
    platform::TFileReplacement replacement_;
    std::optional<platform::TFileIdentity> identity_;
};

}  // namespace parcelo::cli
