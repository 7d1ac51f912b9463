/*
 * Records each change an install makes (folders made, files written over, registry keys and
 * values) so that the changes can be undone or committed. Each Note call has to come before the
 * change it records: NoteFile moves the existing file aside, and NoteValue reads the value's
 * earlier state. Commit removes the set-aside copies or renames them to the names KeepCopyAs gave.
 * Rollback, which the destructor also runs, undoes the steps last first. Only the first of Commit
 * or Rollback has any effect.
 */
#include "installer/runtime/install_journal.h"

#include <algorithm>

#include "common/text/local_text.h"
#include "installer/runtime/install_texts.h"
#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace parcelo::installer {
namespace {

bool IsSeparatorChar(char c) { return c == '\\' || c == '/'; }

// `folder` without its final separators, unless that leaves a root ("C:\", "/").
std::string WithoutFinalSeparator(std::string folder) {
    // Example: "C:\App\\" becomes "C:\App", while "C:\" stays as it is and "/" stays because a
    // size of 1 stops the loop.
    while (folder.size() > 1 && IsSeparatorChar(folder.back()) && folder[folder.size() - 2] != ':')
        folder.pop_back();
    return folder;
}

}  // namespace

TInstallJournal::~TInstallJournal() { Rollback(); }

void TInstallJournal::NoteFolders(const std::string& folder) {
    // The missing folders from `folder` upwards; made (and noted) from the top down, so that
    // the road back, the last first, removes the deepest first.
    std::vector<std::string> missing;
    std::string at = WithoutFinalSeparator(folder);
    // Walks up only while a folder is absent and not already noted, so a later call under the same
    // tree adds only the new levels; a parent equal to itself ends the walk.
    while (!at.empty() && foldersNoted_.count(at) == 0 && !platform::FolderExists(at)) {
        missing.push_back(at);
        const std::string parent =
            WithoutFinalSeparator(std::string(platform::ExtractFilePath(at)));
        if (parent == at) break;
        at = parent;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        foldersNoted_.insert(*it);
        steps_.push_back(TStep{TKind::kFolder, *it, {}, {}, {}, std::nullopt});
    }
}

void TInstallJournal::NoteFile(const std::string& path) {
    TStep step{TKind::kFile, path, {}, {}, {}, std::nullopt};
    // Only an existing plain file is moved aside; otherwise the step just records the path, so
    // that Rollback deletes whatever the install writes there.
    if (platform::IsRegularFile(path)) {
        // A name of its own beside the file: same folder, so the same volume.
        std::string aside = path + kSetAsideSuffix;
        for (int n = 2; platform::FileExists(aside) || platform::FolderExists(aside); ++n)
            aside = path + kSetAsideSuffix + std::to_string(n);
        // A failed move throws before the step is noted, so the file stays where it was.
        if (!platform::MoveFileTo(path, aside))
            throw platform::Exception(builder::LocalText(kCannotReplace) + path +
                                      builder::LocalText(kCannotReplaceEnd));
        step.aside = aside;
    }
    steps_.push_back(std::move(step));
}

void TInstallJournal::NoteValue(const std::string& key, const std::string& name) {
    // A key's existence is checked once, on its first note. Only a key that was absent then gets a
    // delete step, placed before its values so that Rollback restores the values first and deletes
    // the key last.
    if (std::find(keysNoted_.begin(), keysNoted_.end(), key) == keysNoted_.end()) {
        keysNoted_.push_back(key);
        if (!system_.RegistryKeyExists(key))
            steps_.push_back(TStep{TKind::kKey, key, {}, {}, {}, std::nullopt});
    }
    // An empty earlier value means the value did not exist, and Rollback deletes it instead of
    // writing it back.
    steps_.push_back(TStep{TKind::kValue, key, name, {}, {}, system_.ReadRegistryValue(key, name)});
}

std::string TInstallJournal::SetAsideCopy(const std::string& path) const {
    const std::string key = platform::AnsiLower(path);
    // Gives the first matching file step's set-aside name; it is empty when the path was never
    // noted or had no file to move.
    for (const TStep& step : steps_)
        if (step.kind == TKind::kFile && platform::AnsiLower(step.path) == key) return step.aside;
    return std::string();
}

void TInstallJournal::KeepCopyAs(const std::string& path, const std::string& keepAs) {
    // Names as the record and the archive spell them: one file in any letter case.
    const std::string key = platform::AnsiLower(path);
    for (TStep& step : steps_)
        if (step.kind == TKind::kFile && !step.aside.empty() &&
            platform::AnsiLower(step.path) == key)
            step.keepAs = keepAs;
}

std::vector<std::string> TInstallJournal::Commit() {
    std::vector<std::string> left;
    // After Commit or Rollback later calls return an empty list, which keeps the destructor's
    // Rollback from undoing a committed install.
    if (done_) return left;
    done_ = true;
    for (const TStep& step : steps_) {
        // Steps without a set-aside copy need no clean-up; the returned list names the copies that
        // could not be removed or renamed.
        if (step.kind != TKind::kFile || step.aside.empty()) continue;
        const bool gone = step.keepAs.empty() ? platform::RemoveFile(step.aside)
                                              : platform::MoveFileTo(step.aside, step.keepAs);
        if (!gone) left.push_back(step.aside);
    }
    return left;
}

std::vector<std::string> TInstallJournal::Rollback() noexcept {
    std::vector<std::string> failed;
    if (done_) return failed;
    done_ = true;
    // The reverse order undoes files before the folders that hold them, and values before their
    // keys.
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) Undo(*it, failed);
    return failed;
}

void TInstallJournal::Undo(const TStep& step, std::vector<std::string>& failed) noexcept {
    try {
        switch (step.kind) {
            case TKind::kFolder:
                // Only an empty folder goes: what someone else put there stays.
                platform::RemoveFolder(step.path);
                break;
            case TKind::kFile:
                // The install's file is removed first; if that fails, the original copy is left
                // aside and not moved back over it.
                if (platform::FileExists(step.path) && !platform::RemoveFile(step.path)) {
                    failed.push_back(step.path);
                    break;
                }
                if (!step.aside.empty() && !platform::MoveFileTo(step.aside, step.path))
                    failed.push_back(step.aside);
                break;
            case TKind::kKey:
                if (!system_.DeleteRegistryKey(step.path)) failed.push_back(step.path);
                break;
            case TKind::kValue:
                if (step.earlier)
                    system_.WriteRegistryValue(step.path, *step.earlier);
                else
                    system_.DeleteRegistryValue(step.path, step.name);
                break;
        }
    } catch (...) {
        // Catching every exception lets the remaining steps still run; the failure is named by the
        // path, or by key\name for a registry value.
        failed.push_back(step.name.empty() ? step.path : step.path + "\\" + step.name);
    }
}

}  // namespace parcelo::installer
