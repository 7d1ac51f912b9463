#include "installer/runtime/install_log.h"

#include "common/text/local_text.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace parcelo::installer {

TInstallLog::TInstallLog(const std::string& path) {
    // A log asked for in a folder not made yet (a script's fresh log folder) is written there.
    const std::string folder(platform::ExtractFilePath(path));
    if (!folder.empty() && !platform::FolderExists(folder)) platform::CreateFolders(folder);
    // Made empty first, then held open for writing alone so that a script can follow it.
    platform::TFileStream(path, platform::fmCreate);
    file_.emplace(path, platform::fmOpenWrite | platform::fmShareDenyWrite);
}

void TInstallLog::Write(const char* label, const std::string& text) noexcept {
    if (!file_) return;
    try {
        std::string line = label + platform::AnsiToUtf8(text);
        for (char& c : line) {
            if (c == '\r' || c == '\n')
                c = ' ';
            else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                c = '?';
        }
        line += "\r\n";
        if (file_->Write(line.data(), line.size()) == line.size()) return;
    } catch (...) {
    }
    file_.reset();
    failed_ = true;
}

std::string RegistryValueText(const TRegistryValue& value) {
    switch (value.type) {
        case TRegistryType::kString:
            return value.text;
        case TRegistryType::kDword:
            return std::to_string(value.number);
        case TRegistryType::kMultiString: {
            // The registry's form: each string ended by NUL, then one more NUL.
            size_t strings = 0;
            size_t at = 0;
            while (at < value.text.size() && value.text[at] != '\0') {
                ++strings;
                at = value.text.find('\0', at);
                at = at == std::string::npos ? value.text.size() : at + 1;
            }
            return builder::LocalText("список строк: ") + std::to_string(strings);
        }
    }
    return std::string();
}

}  // namespace parcelo::installer
