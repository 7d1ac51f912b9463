// Files and folders below one base folder, reached without following links: the base is held
// open, every name below it is opened one part at a time from the handle of the folder above
// (POSIX: openat with O_NOFOLLOW; Windows: NtCreateFile relative to the folder's handle, reparse
// points opened as themselves, the final path checked by the handle), and a part that is a
// link, junction or other reparse point is never entered. What is checked is then read and
// deleted through the same handle: nothing is checked by name and acted on by name, so a
// folder swapped for a link between the check and the delete cannot lead it outside the base.
//
// Relative names take "\" and "/" between parts; an empty part, "." or ".." is refused.
// Names are ANSI strings (UTF-8 on POSIX), as everywhere in the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace parcelo::platform {

// What an operation below the base found.
enum class TBelow {
    kDone,
    kMissing,   // nothing of that name, or a folder on the way is missing
    kNotPlain,  // a link, reparse point, device, or a folder where a file was meant (or a file
                // where a folder was), at any step; also a name that would leave the base
    kFailed,    // the system refused: in use, no right, a folder not empty
};

// An ordinary file below a base folder, open for reading (others may read it too, not write),
// and deleted through that same handle. Move-only; closed when destroyed.
class TFileBelow {
  public:
    TFileBelow() = default;
    ~TFileBelow() { Close(); }
    TFileBelow(TFileBelow&& other) noexcept;
    TFileBelow& operator=(TFileBelow&& other) noexcept;
    TFileBelow(const TFileBelow&) = delete;
    TFileBelow& operator=(const TFileBelow&) = delete;

    bool IsOpen() const { return handle_ != kNoHandle; }
    // Reads up to `size` bytes into `buffer`; `read` is 0 at the end. False on a read error.
    bool Read(void* buffer, std::size_t size, std::size_t& read);
    // Deletes the very file this handle opened (a read-only one is made writable first), never
    // whatever took its name since, and closes it. kNotPlain when its name now names something
    // else; kFailed when the system refuses (in use, no right).
    TBelow Delete();
    void Close();

  private:
    friend class TBaseFolder;
    static constexpr intptr_t kNoHandle = -1;
    intptr_t handle_ = kNoHandle;
    // The folders on the way, held while the file is open, the file's own folder last.
    std::vector<intptr_t> folders_;
    std::string leaf_;        // the file's name in its folder
    bool deletable_ = false;  // Windows: opened with the right to delete
};

// The parts of `relative` in order; empty when there is none or a part is empty, "." or "..".
std::vector<std::string> PartsBelow(std::string_view relative);

// The base folder, held open from Open to Close. Move-only; closed when destroyed.
class TBaseFolder {
  public:
    TBaseFolder() = default;
    ~TBaseFolder() { Close(); }
    TBaseFolder(TBaseFolder&& other) noexcept;
    TBaseFolder& operator=(TBaseFolder&& other) noexcept;
    TBaseFolder(const TBaseFolder&) = delete;
    TBaseFolder& operator=(const TBaseFolder&) = delete;

    // Opens `folder` (with or without a final separator) as the base: kDone when it is a plain
    // folder, kNotPlain when it is itself a link or not a folder. Links in the path above it
    // are the system's business: whoever names the base has judged that path.
    TBelow Open(std::string_view folder);
    bool IsOpen() const { return handle_ != kNoHandle; }
    const std::string& Path() const { return path_; }

    // Opens the ordinary file `relative` below the base for reading and deleting. Where the
    // system refuses the right to delete (another program holds it open), the file is still
    // opened for reading and its Delete is refused.
    TBelow OpenFile(std::string_view relative, TFileBelow& file) const;
    // Removes the folder `relative` below the base when it is an empty plain folder.
    TBelow RemoveFolder(std::string_view relative) const;
    // Removes the base itself when it is empty and its path still names the folder opened;
    // the base is closed either way.
    TBelow RemoveSelf();
    void Close();

  private:
    static constexpr intptr_t kNoHandle = -1;
    intptr_t handle_ = kNoHandle;
    std::string path_;        // as given, without a final separator
    std::wstring finalPath_;  // Windows: where the system says the base is
    bool deletable_ = false;  // Windows: opened with the right to delete
};

}  // namespace parcelo::platform
