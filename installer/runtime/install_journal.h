// What one install changed, kept so that a failure or a cancel can put the machine back as it
// was. Everything is noted before it is done: a folder before it is made, a file before it is
// written (an existing one is first renamed aside, in its own folder, so the road back is a
// rename on the same volume), a registry value before it is written or deleted.
//
// Until Commit the journal can undo everything; Commit is the point of no return: the copies
// set aside are deleted and nothing is undone any more. A journal destroyed without either
// rolls back, so an exception on any step takes the same road back as a cancel.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "installer/runtime/install_system.h"

namespace parcelo::installer {

class TInstallJournal {
  public:
    explicit TInstallJournal(IInstallSystem& system) : system_(system) {}
    ~TInstallJournal();
    TInstallJournal(const TInstallJournal&) = delete;
    TInstallJournal& operator=(const TInstallJournal&) = delete;

    // `folder` and every missing folder above it are about to be made: the road back removes
    // each of them again when it is empty.
    void NoteFolders(const std::string& folder);
    // The file `path` is about to be written: the road back removes whatever is there, and an
    // ordinary file that is there now is renamed aside first and put back. Raises
    // platform::Exception naming the file when it cannot be set aside (in use, refused).
    void NoteFile(const std::string& path);
    // The value `name` of HKCU `key` is about to be written or deleted: the road back gives it
    // its earlier data again, or deletes it when it had none. A key that did not exist is
    // deleted as a whole.
    void NoteValue(const std::string& key, const std::string& name);

    // The copy an earlier file was set aside as; empty when `path` had none.
    std::string SetAsideCopy(const std::string& path) const;
    // At Commit the copy of `path` is kept under `keepAs` instead of being deleted.
    void KeepCopyAs(const std::string& path, const std::string& keepAs);

    // The install stands: the copies set aside are deleted (or kept as told). Returns the
    // copies that could not be deleted (still in use).
    std::vector<std::string> Commit();
    // Undoes everything noted, the last first. Returns what could not be put back (paths and
    // keys); never raises. Does nothing after Commit or a first Rollback.
    std::vector<std::string> Rollback() noexcept;

  private:
    enum class TKind { kFolder, kFile, kKey, kValue };
    struct TStep {
        TKind kind;
        std::string path;    // the folder, the file or the key
        std::string name;    // a value's name
        std::string aside;   // kFile: the earlier file's copy; empty when there was none
        std::string keepAs;  // kFile: where Commit keeps the copy; empty: deleted
        std::optional<TRegistryValue> earlier;  // kValue: the value before
    };
    void Undo(const TStep& step, std::vector<std::string>& failed) noexcept;

    IInstallSystem& system_;
    std::vector<TStep> steps_;
    std::vector<std::string> keysNoted_;
    std::unordered_set<std::string> foldersNoted_;  // each folder is noted once
    bool done_ = false;
};

}  // namespace parcelo::installer
