// The distribution profile: a text file of numbered lines, written by the
// builder (".pcl" and "parcelo.ini") and read by the builder and every stub.
//
//   0     program name
//   1     "1" when the uninstaller is packed, else "0"
//   2..5  empty
//   6     description, its lines joined with nothing between them
//   7..   one full path per listed file
//
// Every line ends with CR LF. Text is ANSI bytes, passed through unchanged here;
// profile_encoding.h reads profiles of the other system and writes the packed copy.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parcelo::builder {

// Reading takes at most this many characters (bytes) of each line.
inline constexpr std::size_t kMaxProfileLineLength = 4096;

// Line indexes of the profile.
inline constexpr std::size_t kProfileNameLine = 0;
inline constexpr std::size_t kProfileUninstallerLine = 1;
inline constexpr std::size_t kProfileDescriptionLine = 6;
inline constexpr std::size_t kProfileFirstFileLine = 7;

// What one profile records. The installer interface is not part of it.
struct Profile {
    std::string name;  // as typed, not trimmed
    bool withUninstaller = false;
    std::vector<std::string> descriptionLines;  // joined with nothing between them
    std::vector<std::string> files;             // full paths (folder + name), in list order
};

// The profile's lines as read: any index past the last line reads as "".
class ProfileLines {
  public:
    ProfileLines() = default;
    explicit ProfileLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    // Line `index`, or the empty text when the file has fewer lines.
    const std::string& Line(std::size_t index) const;
    // Number of lines actually present.
    std::size_t Count() const { return lines_.size(); }
    const std::vector<std::string>& All() const { return lines_; }

  private:
    std::vector<std::string> lines_;
};

// The exact bytes SaveOut writes for `profile`: 7 + files.size() lines, each
// followed by CR LF. A CR or LF inside a value is dropped, so every value stays
// on its own line.
std::string ProfileBytes(const Profile& profile);

// Writes ProfileBytes(profile) to `path` in one go, creating or replacing the
// file. Raises platform::EFileStreamError ("Cannot create file ...") when the
// file cannot be created and platform::EStreamError ("Stream write error") when
// not every byte could be written.
void WriteProfile(const std::string& path, const Profile& profile);

// Writes `bytes` as WriteProfile does (the packed copy, whose bytes are made
// elsewhere).
void WriteProfileBytes(const std::string& path, std::string_view bytes);

// Splits profile text into lines: a line ends at CR LF, lone CR, lone LF or
// LF CR; a break at the very end adds no empty line; each line keeps at most
// kMaxProfileLineLength characters. Nothing is trimmed.
ProfileLines SplitProfileLines(std::string_view text);

// The largest profile read: far beyond any list of files a setup program holds.
inline constexpr size_t kMaxProfileBytes = size_t{64} << 20;

// Reads the whole file at `path`. Raises platform::EFileStreamError ("Cannot
// open file ...") when the file cannot be opened (a folder, device, FIFO or
// socket included) and platform::EStreamError when it cannot be read or is
// larger than kMaxProfileBytes.
std::string ReadProfileBytes(const std::string& path);

// Reads the whole file at `path` and splits it as SplitProfileLines does.
// Raises what ReadProfileBytes raises.
ProfileLines ReadProfileLines(const std::string& path);

// What the builder's Open takes from a profile: name = line 0, uninstaller
// ticked only when line 1 is exactly "1", description = line 6 as its only
// line, files = every line from 7 to the last (empty lines included).
Profile ProfileFromLines(const ProfileLines& lines);

}  // namespace parcelo::builder
