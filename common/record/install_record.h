// The install record and the uninstaller's portable decisions.
//
// The installer writes, under the program's Uninstall key, the value "InstalledFiles"
// (REG_MULTI_SZ): one string per installed file, "name|size|crc32" (size in decimal, CRC-32 as
// 8 lower-case hex digits), the name relative to "InstallLocation". The uninstaller reads it
// back and removes only the files that still match it. Everything that decides what may be
// removed lives here, free of Win32 headers, so that it is tested natively.
//
// Names and paths are ANSI strings (the system's ANSI code page on Windows), as everywhere else
// in the product; both "\" and "/" separate folders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace parcelo::record {

// The registry value that holds the record, and where the keys live (under HKCU).
inline constexpr char kInstalledFilesValue[] = "InstalledFiles";
inline constexpr char kInstallLocationValue[] = "InstallLocation";
inline constexpr char kUninstallKeyPrefix[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The longest name a record line may carry: a Windows path is at most 259 characters.
inline constexpr std::size_t kMaxRecordedName = 259;
// The longest single name a Windows file system takes (one part of a path).
inline constexpr std::size_t kMaxFileName = 255;

// One installed file as the installer left it.
struct TInstalledFile {
    std::string name;  // relative to the install folder, separators as written
    uint64_t size = 0;
    uint32_t crc32 = 0;
};

// "name|size|crc32" for `file`. The name is written as it is: callers record only names that
// IsSafeRelativeName accepts, or the reader will reject the line.
std::string FormatRecordLine(const TInstalledFile& file);

// Parses one record line strictly: exactly three fields separated by "|"; the name passes
// IsSafeRelativeName; the size is decimal digits without sign or leading zero that fits 64
// bits; the CRC is exactly 8 lower-case hex digits. Empty result for anything else.
std::optional<TInstalledFile> ParseRecordLine(std::string_view line);

// True for a name that stays inside the folder it is relative to and names an ordinary file:
// not empty, at most kMaxRecordedName characters, no drive or stream (":"), no leading or
// trailing separator, no empty segment, no "." or ".." segment nor any segment ending in a
// point or blank (Windows drops those, so "..." or "a." would name something else), no control
// character, no "|" and none of the characters Windows forbids in names (<>"?*), and no
// device name (CON, NUL, CONIN$, COM0 ... LPT9, with or without an extension, blanks before
// the extension ignored) as a segment.
bool IsSafeRelativeName(std::string_view name);

// One bare name of a file or folder the installers accept (IsSafeRelativeName without
// separators, at most kMaxFileName characters). Whoever makes a setup program judges by this rule
// too: a name the installers refuse makes a setup program that cannot install.
bool IsSafeFileName(std::string_view name);

// A program name the installers accept: one safe folder name (IsSafeFileName) that is not,
// in any letter case, a special folder the Start menu's Programs folder holds ("Startup",
// "Автозагрузка", "Administrative Tools", "Accessories", "System Tools", "Windows PowerShell"
// and the like, in English and Russian): the program's group would be that folder, and its
// shortcuts, the uninstaller's among them, would start with Windows or sit among the system's.
// The builder, `parcelo-cli build` and the stubs judge the name by this rule.
bool IsSafeProgramName(std::string_view name);

// The registry data of the value: every line followed by NUL, then one more NUL.
std::string FormatInstallRecord(const std::vector<TInstalledFile>& files);

// The record read back from the registry data of the value.
struct TInstallRecord {
    std::vector<TInstalledFile> files;  // accepted lines, in record order, no name twice
    std::vector<std::string> rejected;  // lines refused by ParseRecordLine or named twice
};

// Splits REG_MULTI_SZ data (strings ended by NUL, the list by an empty string; data cut short
// of its final NULs is taken as if they were there) and parses each string. A line that fails
// is listed in `rejected` and never followed; a name already seen (ignoring case) is rejected
// as well, the first one counts.
TInstallRecord ParseInstallRecord(std::string_view data);

// The program name carried by the uninstaller's own file name: "unistall" + name + ".exe",
// compared ignoring ASCII case. Empty result when the file name has another form or the name
// would not be a single safe folder name (IsSafeFileName).
std::optional<std::string> ProgramNameFromUninstaller(std::string_view fileName);

// Why an install folder is refused; kNone when it may be worked on.
enum class TRefusal {
    kNone,
    kEmpty,          // no folder at all
    kNotAbsolute,    // relative, drive-relative ("C:x"), rooted without a drive, or "\\?\" form
    kUnsafeSegment,  // ".", "..", a segment ending in a point or blank, a character no
                     // folder name has (control characters, ":|<>\"?*")
    kRoot,           // a drive root or a network share root
    kProtected,      // a protected folder, see TProtectedFolder
};

// A folder the uninstaller must not work in. The folder itself and every folder above it are
// refused; with `insideToo` every folder below it as well.
struct TProtectedFolder {
    std::string path;
    bool insideToo = false;
};

// Decides whether `location` (the recorded "InstallLocation", with or without a final
// separator) may be worked on. Folders are compared ignoring case, "/" and "\" alike and
// repeated separators folded. Empty protected paths are ignored.
TRefusal RefuseInstallLocation(std::string_view location,
                               const std::vector<TProtectedFolder>& protectedFolders);
// The first refusal of any of `forms` (one folder as written, with long names, resolved...);
// kNone when every form may be worked on, kEmpty when there is none.
TRefusal RefuseFolderForms(const std::vector<std::string>& forms,
                           const std::vector<TProtectedFolder>& protectedFolders);

// What a look at one recorded name found on disk.
enum class TDiskKind {
    kMissing,     // nothing of that name
    kFile,        // an ordinary file: size and crc32 are set
    kNotAFile,    // a folder, a link or a reparse point: never followed
    kUnreadable,  // the file is there but could not be read
};

struct TObservedFile {
    std::string name;  // as recorded
    TDiskKind kind = TDiskKind::kMissing;
    uint64_t size = 0;
    uint32_t crc32 = 0;
};

// Why a recorded file is not removed.
enum class TKeepReason { kChanged, kMissing, kNotAFile, kUnreadable };

struct TKeptFile {
    std::string name;
    TKeepReason reason = TKeepReason::kMissing;
};

// The uninstaller's plan for the install folder.
struct TRemovalPlan {
    std::vector<std::string> remove;  // recorded names whose file still matches, record order
    std::vector<TKeptFile> kept;      // recorded names left alone, record order
    // Folders of recorded names relative to the install folder, deepest first, each once; to be
    // removed only when empty. The install folder itself is not listed.
    std::vector<std::string> folders;
};

// Why the recorded `file` is kept, given what `seen` found under its name; empty when it is
// there unchanged (an ordinary file with the recorded size and CRC-32) and may be removed.
std::optional<TKeepReason> KeepReason(const TInstalledFile& file, const TObservedFile& seen);

// The folders of the recorded names relative to the install folder, deepest first, each once
// (ignoring case, "/" as "\"), as TRemovalPlan::folders lists them.
std::vector<std::string> RecordedFolders(const std::vector<TInstalledFile>& record);

// Plans the removal: a recorded file is removed only when `observed` holds it (matched by name
// ignoring case) as an ordinary file with the recorded size and CRC-32; otherwise it is kept
// with its reason (a recorded name not observed counts as missing). Observed names that are
// not recorded never appear in the plan. Linear in the sizes of both lists.
TRemovalPlan PlanRemoval(const std::vector<TInstalledFile>& record,
                         const std::vector<TObservedFile>& observed);

// The names of the shortcuts the installer makes in the program's Start-menu group: one
// f + ".lnk" for each recorded file f directly in the install folder ending in ".exe"
// (ignoring case), and `uninstallLink` (the installer's "Удаление " + name + ".lnk" in the
// caller's code page). Each name once, ignoring case.
std::vector<std::string> ExpectedShortcuts(const std::vector<TInstalledFile>& record,
                                           const std::string& uninstallLink);

// A folder as compared with another: upper case in the ANSI code page, "/" as "\\", repeated
// and final separators dropped.
std::string FolderKey(std::string_view folder);

// The files other programs installed into the same folder recorded: a file one of them lists
// with the same name (ignoring case, "/" as "\\"), size and CRC-32 is theirs as much as ours,
// and stays while they are installed.
class TSharedFiles {
  public:
    // Adds the record of the program `owner`.
    void Add(const std::vector<TInstalledFile>& files, const std::string& owner);
    // The program whose record lists `file` as it is; null when none does.
    const std::string* OwnerOf(const TInstalledFile& file) const;
    bool Empty() const { return owners_.empty(); }

  private:
    static std::string FileKey(const TInstalledFile& file);
    std::unordered_map<std::string, std::string> owners_;
};

}  // namespace parcelo::record
