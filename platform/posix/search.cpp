// POSIX file search: readdir(3) over the pattern's folder, the mask matched here.
#include "platform/search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/posix/attributes.h"
#include "platform/posix/time_convert.h"

namespace parcelo::platform {

namespace {

// The cast through unsigned char keeps bytes above 127 from reaching tolower as negative values.
char Fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// "*" any run, "?" one character, ASCII letters compared ignoring case. Iterative, with one
// back-up point for the last "*": linear in practice and never recursive.
bool MatchMask(std::string_view name, std::string_view mask) {
    // "*.*" matches every name, dotless ones included.
    if (mask == "*.*") return true;
    size_t n = 0, m = 0, starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            // The back-up point is the mask just past this "*" and the name where the run began.
            starMask = ++m;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || Fold(mask[m]) == Fold(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            m = starMask;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace

namespace {

void Fill(std::string_view name, const struct stat& st, TSearchRec& rec) {
    rec.Name = std::string(name);
    rec.Attr = posix::AttributesOf(st);
    rec.Size = S_ISDIR(st.st_mode) ? 0 : st.st_size;
    // A time the C library cannot convert becomes a default TLocalTime rather than failing the
    // entry.
    rec.Time = posix::FromTimespec(st.st_mtim).value_or(TLocalTime{});
    rec.Special = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    rec.Identity =
        TFileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace

bool IsRegularEntry(const TSearchRec& rec) { return (rec.Attr & faDirectory) == 0 && !rec.Special; }

bool FindEntry(std::string_view fileName, TSearchRec& rec) {
    struct stat st;
    if (fileName.empty() || ::stat(std::string(fileName).c_str(), &st) != 0) return false;
    Fill(ExtractFileName(fileName), st, rec);
    return true;
}

void TFileSearch::Close() noexcept {
    // handle_ holds the DIR* as an integer; -1 means no search runs, so a second Close does
    // nothing.
    if (handle_ != -1) ::closedir(reinterpret_cast<DIR*>(handle_));
    handle_ = -1;
}

bool TFileSearch::First(std::string_view pattern, uint32_t attr, TSearchRec& rec,
                        bool foldersOnly) {
    Close();
    foldersOnly_ = foldersOnly;
    folder_ = std::string(ExtractFilePath(pattern));
    mask_ = std::string(ExtractFileName(pattern));
    excluded_ = ExcludedBits(attr);
    // An empty folder part searches the current folder.
    DIR* dir = ::opendir(folder_.empty() ? "." : folder_.c_str());
    if (dir == nullptr) return false;
    handle_ = reinterpret_cast<intptr_t>(dir);
    // The first entry comes from Next, and when none matches the directory is closed again.
    if (Next(rec)) return true;
    Close();
    return false;
}

bool TFileSearch::Next(TSearchRec& rec) {
    if (handle_ == -1) return false;
    DIR* dir = reinterpret_cast<DIR*>(handle_);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        // The mask is tested before any stat, so unmatched names cost no system call.
        if (!MatchMask(name, mask_)) continue;
        // A link or an unknown type may still lead to a folder: only those are asked about.
        if (foldersOnly_ && entry->d_type != DT_DIR && entry->d_type != DT_LNK &&
            entry->d_type != DT_UNKNOWN)
            continue;
        struct stat st;
        // fstatat works relative to the open directory and follows links, so folder_ need not be
        // joined to the name.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0) continue;  // a dangling link
        // Entries carrying an attribute bit the set lacks are skipped.
        if ((posix::AttributesOf(st) & excluded_) != 0) continue;
        Fill(name, st, rec);
        return true;
    }
    return false;
}

}  // namespace parcelo::platform
