#include "common/profile/profile.h"

#include <algorithm>

namespace parcelo::builder {

namespace {
// Not a local static, whose guard would link the C++ library's guard code into every
// installer stub.
const std::string kEmptyLine;
}  // namespace

const std::string& ProfileLines::Line(std::size_t index) const {
    return index < lines_.size() ? lines_[index] : kEmptyLine;
}

std::string ProfileBytes(const Profile& profile) {
    constexpr std::string_view kLineEnd = "\r\n";
    std::string bytes;
    // Nothing is escaped, so a CR or LF inside a value would shift every later
    // line (the file list would lose or gain entries): such breaks are dropped,
    // as the description's own line breaks are.
    auto appendValue = [&bytes](std::string_view value) {
        for (char c : value)
            if (c != '\r' && c != '\n') bytes += c;
    };
    auto appendLine = [&](std::string_view value) {
        appendValue(value);
        bytes.append(kLineEnd);
    };
    appendLine(profile.name);
    appendLine(profile.withUninstaller ? "1" : "0");
    for (int i = 0; i < 4; ++i) appendLine("");  // lines 2 to 5: kept empty
    for (const std::string& line : profile.descriptionLines) appendValue(line);
    bytes.append(kLineEnd);
    for (const std::string& file : profile.files) appendLine(file);
    return bytes;
}

ProfileLines SplitProfileLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::size_t length = std::min(end - start, kMaxProfileLineLength);
        lines.emplace_back(text.substr(start, length));
        // CR LF and LF CR are one break; a lone CR or LF is one break too.
        std::size_t next = end + 1;
        if (next < text.size() && (text[next] == '\r' || text[next] == '\n') &&
            text[next] != text[end])
            ++next;
        start = next;
    }
    return ProfileLines(std::move(lines));
}

Profile ProfileFromLines(const ProfileLines& lines) {
    Profile profile;
    profile.name = lines.Line(kProfileNameLine);
    profile.withUninstaller = lines.Line(kProfileUninstallerLine) == "1";
    profile.descriptionLines = {lines.Line(kProfileDescriptionLine)};
    for (std::size_t i = kProfileFirstFileLine; i < lines.Count(); ++i)
        profile.files.push_back(lines.Line(i));
    return profile;
}

}  // namespace parcelo::builder
