/*
 * Converts profile bytes to this system's ANSI text, guessing between UTF-8 and Windows ANSI when
 * asked to, and makes the packed copy's bytes by converting ProfileBytes to the Windows ANSI code
 * page.
 */
#include "common/profile/profile_encoding.h"

#include "platform/codepage.h"
#include "platform/utf8.h"

namespace parcelo::builder {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::optional<std::string> DecodeProfileText(std::string_view bytes, TProfileEncoding encoding) {
    if (encoding == TProfileEncoding::kGuess)
        encoding =
            platform::IsValidUtf8(bytes) ? TProfileEncoding::kUtf8 : TProfileEncoding::kWindowsAnsi;
    if (encoding == TProfileEncoding::kWindowsAnsi) return platform::WindowsAnsiToAnsi(bytes);
    // The byte-order mark is dropped only on the UTF-8 path; Windows ANSI bytes are converted as
    // they stand.
    if (bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
        bytes.remove_prefix(kUtf8ByteOrderMark.size());
    return platform::Utf8ToAnsi(bytes);
}

std::string PackedProfileBytes(const Profile& profile) {
    return platform::AnsiToWindowsAnsi(ProfileBytes(profile)).Bytes;
}

}  // namespace parcelo::builder
