/*
 * Builds the values written under a program's uninstall registry key from a TUninstallEntry, and
 * the date texts those values carry. UninstallEntryValues collects fixed values first, then the
 * optional icon and version, and finally the size and the flags that disable modify and repair.
 */
#include "installer/runtime/uninstall_entry.h"

#include "common/shell/maker.h"
#include "platform/number_text.h"

namespace parcelo::installer {
namespace {

// Only the field that matches the type carries data; the number of a string value is left at 0.
TRegistryValue Text(const char* name, std::string text) {
    return TRegistryValue{name, TRegistryType::kString, std::move(text), 0};
}

TRegistryValue Number(const char* name, uint32_t number) {
    return TRegistryValue{name, TRegistryType::kDword, {}, number};
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

std::string UninstallKey(const std::string& name) { return record::kUninstallKeyPrefix + name; }

std::string InstallDateText(const platform::TLocalTime& today) {
    // Each part is reduced by the modulo and zero-padded to its width, so the text is always eight
    // digits: year, month, day.
    return platform::ZeroPadded(today.Year % 10000, 4) +
           platform::ZeroPadded(today.Month % 100, 2) + platform::ZeroPadded(today.Day % 100, 2);
}

std::string DistrDateText(const std::string& shortDate, const std::string& longTime,
                          const platform::TLocalTime& time) {
    const bool midnight =
        time.Hour == 0 && time.Minute == 0 && time.Second == 0 && time.Millisecond == 0;
    const std::string text = midnight ? shortDate : shortDate + " " + longTime;
    // Everything from the first blank on is dropped, including a blank inside the short date
    // itself.
    return text.substr(0, text.find(' '));
}

std::vector<TRegistryValue> UninstallEntryValues(const TUninstallEntry& entry) {
    uint64_t bytes = 0;
    for (const record::TInstalledFile& file : entry.files) bytes += file.size;
    // Rounds up to whole KiB: 1 byte and 1024 bytes both give 1, 1025 gives 2, and no files give
    // 0.
    const uint64_t kib = (bytes + 1023) / 1024;

    std::vector<TRegistryValue> values{
        Text("DisplayName", entry.name),
        Text("UninstallString", Quoted(entry.uninstallerPath)),
        Text("InstallDate", InstallDateText(entry.today)),
        Text(record::kInstallLocationValue, entry.installFolder),
        Text("DistrDate", entry.distrDate),
        Text("Publisher", kMakerHost),
        // What deployment tools run to remove the program without a question.
        Text("QuietUninstallString", Quoted(entry.uninstallerPath) + " /S"),
        TRegistryValue{record::kInstalledFilesValue, TRegistryType::kMultiString,
                       record::FormatInstallRecord(entry.files), 0},
    };
    // Empty icon and version produce no value at all, rather than an empty string.
    if (!entry.displayIcon.empty())
        values.push_back(Text(kDisplayIconValue, Quoted(entry.displayIcon)));
    if (!entry.displayVersion.empty())
        values.push_back(Text("DisplayVersion", entry.displayVersion));
    values.push_back(Text("URLInfoAbout", kMakerUrl));
    // Clamped to the largest DWORD, because the total of the 64-bit file sizes can exceed the
    // registry value's range.
    values.push_back(
        Number("EstimatedSize", kib > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(kib)));
    values.push_back(Number("NoModify", 1));
    values.push_back(Number("NoRepair", 1));
    return values;
}

}  // namespace parcelo::installer
