// The program's entry in the user's list of installed programs: HKCU
// "Software\Microsoft\Windows\CurrentVersion\Uninstall\" + name, written when the distribution
// carries its uninstaller.
#pragma once

#include <string>
#include <vector>

#include "common/record/install_record.h"
#include "installer/runtime/install_system.h"
#include "platform/local_time.h"

namespace parcelo::installer {

struct TUninstallEntry {
    std::string name;             // the program name
    std::string uninstallerPath;  // where the uninstaller is now (full path)
    std::string installFolder;    // with its final separator
    platform::TLocalTime today;
    std::string distrDate;       // DistrDateText of the setup program's time
    std::string displayIcon;     // the first program file (full path); empty when there is none
    std::string displayVersion;  // that file's version; empty when it has none
    std::vector<record::TInstalledFile> files;  // what the install wrote, in extraction order
};

// The value naming the program list's icon: left out, and an earlier one deleted, when the
// install has no program file.
inline constexpr char kDisplayIconValue[] = "DisplayIcon";

// The entry's key below HKCU.
std::string UninstallKey(const std::string& name);

// The values in the order they are written: "DisplayName", "UninstallString" (the
// uninstaller's path in double quotes), "InstallDate" (yyyyMMdd), "InstallLocation",
// "DistrDate", "Publisher" (the maker's host name), then "QuietUninstallString" (the quoted
// path followed by " /S"), "InstalledFiles" (the install record),
// "DisplayIcon" (quoted; left out without a program file), "DisplayVersion" (left out when
// empty), "URLInfoAbout" (the maker's web address), "EstimatedSize" (KiB of the installed
// files, rounded up), "NoModify" and "NoRepair" (1).
std::vector<TRegistryValue> UninstallEntryValues(const TUninstallEntry& entry);

// "yyyyMMdd", the form the program list reads.
std::string InstallDateText(const platform::TLocalTime& today);

// The setup program's date-and-time text (`shortDate`, then a blank and `longTime` unless the
// time is exactly midnight), cut before its first blank: the whole text when it has none.
std::string DistrDateText(const std::string& shortDate, const std::string& longTime,
                          const platform::TLocalTime& time);

}  // namespace parcelo::installer
