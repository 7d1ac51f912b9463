#include "tools/stored_name_check.h"

#include <algorithm>

#include "archive/select/path_rules.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace parcelo::cli {
namespace {

// ASCII is the same in every OEM code page, so a name of ASCII alone always survives it.
bool IsAscii(const std::string& name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::optional<std::string> TStoredNameCheck::Check(const std::string& stored,
                                                   const std::string& source) {
    if (IsUnsafeEntryName(stored))
        return "File \"" + source + "\" would be stored as \"" + stored +
               "\", a name that extraction refuses; rename the file";
    if (oemNames_ && !IsAscii(stored) && platform::OemToAnsi(platform::AnsiToOem(stored)) != stored)
        return "File \"" + source + "\": the name \"" + stored +
               "\" cannot be kept in the OEM code page; use --no-oem-names to store it as it is";
    // Folders merge harmlessly: an entry of a folder holds nothing.
    if (!stored.empty() && stored.back() == '\\') return std::nullopt;
    const auto [it, added] = sources_.emplace(platform::AnsiUpper(stored), source);
    if (added || it->second == source || platform::SameFile(it->second, source))
        return std::nullopt;
    return "Files \"" + it->second + "\" and \"" + source + "\" would both be stored as \"" +
           stored + "\" (names are compared ignoring case); the archive cannot keep them apart";
}

}  // namespace parcelo::cli
