// A file written anew and put in place at once. The new content goes into a temporary file in
// the target's folder, which takes the target's place by one atomic rename once it is
// complete: an interruption at any moment (a crash, a kill, a full disk) leaves the target as
// it was or as it is meant to be, never half written, and a failure before Commit leaves it
// untouched.
//
// The target must be absent or a regular file; a symbolic link to a regular file is followed
// (the file it names is replaced, the link stays). An existing target is held open for reading
// and writing, denying others writing, until it is replaced: that proves it may be written and
// keeps other writers of this system out meanwhile (share modes, file_stream.h). The new file
// takes the replaced file's permissions (POSIX) or attributes (Windows).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_stream.h"

namespace parcelo::platform {

class TFileReplacement {
  public:
    // Checks the target and makes the temporary file (empty, closed). Raises EFileStreamError
    // naming `target`: fkCreate when it is a folder, a device, FIFO or socket or a link to
    // nothing, or when no temporary file can be made beside it; fkOpen when an existing target
    // cannot be opened for writing (no permission, or another writer holds it).
    explicit TFileReplacement(std::string_view target);
    // Removes the temporary file unless it was committed. Never raises.
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    // The file that will be replaced, links followed.
    const std::string& Target() const { return target_; }
    // The temporary file to write the new content into (through a TFileStream of one's own,
    // closed again before Commit).
    const std::string& TempName() const { return temp_; }
    // The target as it is now, open for reading and writing; null when there is none.
    TFileStream* Original() { return original_.get(); }

    // Puts the temporary file in the target's place. Raises EFileStreamError (fkCreate, the
    // target's name, the system's reason) when the system refuses; the temporary file is
    // removed then and the target stays as it was.
    void Commit();

  private:
    // Follows a link at `target` and opens what it names when it is a regular file; the
    // checks both systems share.
    void OpenTarget(std::string_view target);

    std::string target_;
    std::string temp_;
    std::unique_ptr<TFileStream> original_;
    bool committed_ = false;
};

}  // namespace parcelo::platform
