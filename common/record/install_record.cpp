/*
 * Decides which recorded names, program names and install folders the installer and uninstaller
 * accept, and turns install records to and from their text form. The name checks build on each
 * other: IsSafeFileName adds a length limit and a no-separator rule to IsSafeRelativeName, and
 * IsSafeProgramName adds the Start-menu folder list to IsSafeFileName. ParseRecordLine runs the
 * same IsSafeRelativeName check on every name it reads, so a line written for an unsafe name is
 * rejected when read back. RefuseInstallLocation checks the folder's form first, then compares its
 * ComparableFolder key with the key of each protected folder.
 */
#include "common/record/install_record.h"

#include <algorithm>
#include <cstdint>

#include "common/record/record_names.h"
#include "platform/ansi_chars.h"
#include "platform/codepage.h"
#include "platform/number_text.h"

namespace parcelo::record {
namespace names {
namespace {

// Only ASCII letters are folded, so code-page letters above 0x7F must match exactly; every device
// name compared through this is ASCII.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsAsciiIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

std::vector<std::string_view> Segments(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The loop runs one step past the end so that the last segment is pushed. "a\\b" gives "a", ""
    // and "b", and "" gives one empty segment, which IsAmbiguousSegment refuses.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || IsSeparator(path[i])) {
            parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool IsForbiddenNameChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes and DEL are compared as unsigned values, so bytes of 0x80 and above, the
    // letters of a code page or UTF-8, pass.
    return byte < 0x20 || byte == 0x7F || c == '|' || c == ':' || c == '<' || c == '>' ||
           c == '"' || c == '?' || c == '*';
}

}  // namespace names

using namespace names;

namespace {

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9, alone or before an extension: the
// system opens the device, not a file in the folder.
bool IsDeviceName(std::string_view segment) {
    // Without a point, find returns npos and substr keeps the whole segment; "com1.txt" gives the
    // stem "com1".
    std::string_view stem = segment.substr(0, segment.find('.'));
    // Windows also ignores blanks before the extension ("NUL .txt").
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"})
        if (EqualsAsciiIgnoreCase(stem, device)) return true;
    // The stem must be exactly four characters ending in a digit, so "LPT9" matches and "COM10"
    // does not.
    if (stem.size() == 4 && stem[3] >= '0' && stem[3] <= '9')
        for (const char* device : {"com", "lpt"})
            if (EqualsAsciiIgnoreCase(stem.substr(0, 3), device)) return true;
    return false;
}

// Parses a canonical unsigned decimal that fits 64 bits.
std::optional<uint64_t> ParseSize(std::string_view text) {
    // Twenty digits is the length of UINT64_MAX. A leading zero is refused so that each size has
    // only one spelling.
    if (text.empty() || text.size() > 20 || (text.size() > 1 && text[0] == '0')) return {};
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return {};
        const auto digit = static_cast<uint64_t>(c - '0');
        // This refuses a step that would pass UINT64_MAX. For "18446744073709551616", the last
        // step has value 1844674407370955161 and digit 6, while (UINT64_MAX - 6) / 10 is only
        // 1844674407370955160.
        if (value > (UINT64_MAX - digit) / 10) return {};
        value = value * 10 + digit;
    }
    return value;
}

// Parses exactly 8 lower-case hex digits.
std::optional<uint32_t> ParseCrc(std::string_view text) {
    if (text.size() != 8) return {};
    uint32_t value = 0;
    for (char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else
            return {};
        // Eight digits of four bits each fill exactly 32 bits, so no digit is shifted out.
        value = value << 4 | digit;
    }
    return value;
}

// The folder in a comparable form: "/" as "\", repeated separators folded (a leading "\\" of
// a network name kept), no final separator, upper case.
std::string ComparableFolder(std::string_view folder) {
    std::string key;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        const char c = IsSeparator(folder[i]) ? '\\' : folder[i];
        // A separator that follows one already kept is skipped, except at i == 1. So "\\\\server"
        // keeps both leading separators, while "C:\\\\x" becomes "C:\\x".
        if (c == '\\' && !key.empty() && key.back() == '\\' && i > 1) continue;
        key.push_back(c);
    }
    // Final separators are dropped, but a lone "\\" and the "\\\\" of a network prefix are kept;
    // "C:\\x\\" becomes "C:\\x".
    while (key.size() > 1 && key.back() == '\\' && !(key.size() == 2 && key[0] == '\\'))
        key.pop_back();
    return platform::AnsiUpper(key);
}

// `inner` is `outer` or lies below it (both ComparableFolder forms).
bool IsSameOrInside(const std::string& inner, const std::string& outer) {
    // The separator check stops a match inside a name: "C:\\AB" is not inside "C:\\A", but
    // "C:\\A\\B" is.
    if (inner.size() < outer.size() || inner.compare(0, outer.size(), outer) != 0) return false;
    return inner.size() == outer.size() || inner[outer.size()] == '\\';
}

// At most `limit` characters long. Windows' limits count characters, not bytes: a name in
// UTF-8 (the ANSI text on POSIX) or in a double-byte code page has more bytes than characters.
bool FitsInChars(std::string_view name, std::size_t limit) {
    // A name with no more bytes than the limit cannot have more characters than the limit, so only
    // longer names are counted.
    if (name.size() <= limit) return true;
    std::size_t chars = 0;
    // Counting stops once the limit is passed, so a long name is not walked to its end.
    for (std::size_t i = 0; i < name.size() && chars <= limit; ++chars)
        i += platform::AnsiCharLength(name.substr(i));
    return chars <= limit;
}

}  // namespace

std::string FormatRecordLine(const TInstalledFile& file) {
    // The CRC is padded to the eight digits that ParseCrc insists on when reading it back.
    return file.name + "|" + std::to_string(file.size) + "|" +
           platform::HexZeroPadded(static_cast<uint32_t>(file.crc32), 8);
}

bool IsSafeRelativeName(std::string_view name) {
    if (name.empty() || !FitsInChars(name, kMaxRecordedName)) return false;
    if (std::any_of(name.begin(), name.end(), IsForbiddenNameChar)) return false;
    for (std::string_view segment : Segments(name))
        if (IsAmbiguousSegment(segment) || IsDeviceName(segment)) return false;
    return true;  // a leading or trailing separator shows up as an empty segment above
}

bool IsSafeFileName(std::string_view name) {
    return FitsInChars(name, kMaxFileName) && name.find_first_of("\\/") == std::string_view::npos &&
           IsSafeRelativeName(name);
}

std::string FolderKey(std::string_view folder) { return ComparableFolder(folder); }

bool IsSafeProgramName(std::string_view name) {
    if (!IsSafeFileName(name)) return false;
    // The folders the system keeps in the Start menu's Programs folder, in English and Russian
    // Windows: a group of that name would be that folder.
    static const char* const kSpecialFolders[] = {
        "Startup",
        "Автозагрузка",
        "Administrative Tools",
        "Администрирование",
        "Accessories",
        "Стандартные",
        "Accessibility",
        "Специальные возможности",
        "Maintenance",
        "Обслуживание",
        "System Tools",
        "Служебные",
        "Windows PowerShell",
        "Windows Accessories",
        "Стандартные — Windows",
        "Windows Administrative Tools",
        "Средства администрирования Windows",
        "Windows Ease of Access",
        "Специальные возможности Windows",
        "Windows System",
        "Служебные — Windows",
    };
    // Both sides go through AnsiUpper, so the comparison ignores case in the ANSI code page.
    const std::string key = platform::AnsiUpper(name);
    for (const char* special : kSpecialFolders) {
        // The list is converted from UTF-8 to the ANSI code page on each call. An entry with no
        // spelling in that code page is skipped, since no ANSI name could equal it.
        const std::optional<std::string> ansi = platform::Utf8ToAnsi(special);
        if (ansi && platform::AnsiUpper(*ansi) == key) return false;
    }
    return true;
}

std::optional<TInstalledFile> ParseRecordLine(std::string_view line) {
    const std::size_t first = line.find('|');
    if (first == std::string_view::npos) return {};
    const std::size_t second = line.find('|', first + 1);
    // A third "|" is refused, so a name can never contain "|". For example, "a|1|0000000a" splits
    // into "a", "1" and "0000000a".
    if (second == std::string_view::npos || line.find('|', second + 1) != std::string_view::npos)
        return {};
    const std::string_view name = line.substr(0, first);
    const auto size = ParseSize(line.substr(first + 1, second - first - 1));
    const auto crc = ParseCrc(line.substr(second + 1));
    // All three fields are parsed before any of them is checked, and one failure rejects the whole
    // line.
    if (!IsSafeRelativeName(name) || !size || !crc) return {};
    return TInstalledFile{std::string(name), *size, *crc};
}

std::string FormatInstallRecord(const std::vector<TInstalledFile>& files) {
    std::string data;
    for (const TInstalledFile& file : files) {
        data += FormatRecordLine(file);
        // Each line ends with a NUL, and one more NUL ends the list. An empty list gives a single
        // NUL.
        data.push_back('\0');
    }
    data.push_back('\0');
    return data;
}

std::optional<std::string> ProgramNameFromUninstaller(std::string_view fileName) {
    constexpr std::string_view kPrefix = "unistall";
    constexpr std::string_view kSuffix = ".exe";
    // At least one character must lie between the prefix and the suffix, so the prefix followed
    // directly by ".exe" is refused.
    if (fileName.size() <= kPrefix.size() + kSuffix.size() ||
        !EqualsAsciiIgnoreCase(fileName.substr(0, kPrefix.size()), kPrefix) ||
        !EqualsAsciiIgnoreCase(fileName.substr(fileName.size() - kSuffix.size()), kSuffix))
        return {};
    std::string name(
        fileName.substr(kPrefix.size(), fileName.size() - kPrefix.size() - kSuffix.size()));
    // The name keeps its case as written; only the prefix and suffix are matched ignoring case.
    if (!IsSafeFileName(name)) return {};
    return name;
}

TRefusal RefuseInstallLocation(std::string_view location,
                               const std::vector<TProtectedFolder>& protectedFolders) {
    if (location.empty()) return TRefusal::kEmpty;
    // Either separator counts, so "//server/share" is also a network path.
    const bool network =
        location.size() >= 2 && IsSeparator(location[0]) && IsSeparator(location[1]);
    const bool drive =
        location.size() >= 3 && location[1] == ':' && IsSeparator(location[2]) &&
        ((location[0] >= 'A' && location[0] <= 'Z') || (location[0] >= 'a' && location[0] <= 'z'));
    // Drive-relative "C:x", rooted "\\x" and relative "x" all end up here.
    if (!network && !drive) return TRefusal::kNotAbsolute;

    // The segments below the root: the drive's, or the server's and share's.
    std::vector<std::string_view> segments = Segments(location.substr(network ? 2 : 3));
    // Repeated and final separators mean nothing to the system.
    segments.erase(std::remove_if(segments.begin(), segments.end(),
                                  [](std::string_view s) { return s.empty(); }),
                   segments.end());
    // "\\?\" and "\\.\" reach devices and skip the system's path rules.
    if (network && !segments.empty() && (segments[0] == "?" || segments[0] == "."))
        return TRefusal::kNotAbsolute;
    for (std::string_view segment : segments)
        if (IsAmbiguousSegment(segment) ||
            std::any_of(segment.begin(), segment.end(), IsForbiddenNameChar))
            return TRefusal::kUnsafeSegment;
    // A network path needs a folder below its server and share: "\\\\srv\\share" is a root, but
    // "\\\\srv\\share\\app" is not.
    if (segments.size() <= (network ? 2u : 0u)) return TRefusal::kRoot;

    // The key is built from the whole location, so the drive letter or server part is compared as
    // well.
    const std::string key = ComparableFolder(location);
    for (const TProtectedFolder& folder : protectedFolders) {
        if (folder.path.empty()) continue;
        const std::string guarded = ComparableFolder(folder.path);
        // A location that equals a protected folder or lies above it is refused; for example,
        // "C:\\Users" is refused for "C:\\Users\\me". A location below a protected folder is
        // refused only when insideToo is set.
        if (IsSameOrInside(guarded, key) || (folder.insideToo && IsSameOrInside(key, guarded)))
            return TRefusal::kProtected;
    }
    return TRefusal::kNone;
}

TRefusal RefuseFolderForms(const std::vector<std::string>& forms,
                           const std::vector<TProtectedFolder>& protectedFolders) {
    if (forms.empty()) return TRefusal::kEmpty;
    for (const std::string& form : forms) {
        // The loop stops at the first form refused, so the reason returned is that of the earliest
        // failing form.
        const TRefusal refusal = RefuseInstallLocation(form, protectedFolders);
        if (refusal != TRefusal::kNone) return refusal;
    }
    return TRefusal::kNone;
}

}  // namespace parcelo::record
