#include "archive/core/errors.h"

#include <array>
#include <string>
#include <utility>

#include "platform/file_stream.h"
#include "platform/number_text.h"

namespace parcelo {
namespace {

// Message texts, indexed by ErrorCode. The spelling (including "beore" and "splitted") is
// the engine's established wording and is kept byte for byte.
constexpr std::array<std::string_view, 36> kMessages = {
    "Unknown error",
    "Index out of bounds",
    "Invalid compression mode. Mode must be in [0-9] range",
    "Unexpected nil pointer",
    "Invalid size or check sum of file or unsupported compression format",
    "File name is blank. Specify appropriate file name",
    "File \"%s\" not found",
    "Archive is not open",
    "SFXStub property is not specified",
    "Cannot create file \"%s\"",
    "Cannot create directory \"%s\"",
    "Internal error. Update is not started",
    "Cannot open file \"%s\"",
    "Cannot proceed when update is not ended. Preceding EndUpdate call is required.",
    "Cannot delete file \"%s\"",
    "In-memory archive can be created only",
    "File is open in read-only mode",
    "Invalid compressed size, rfs.size = %d, count = %d",
    "Invalid archive file.",
    "Cannot create output file. Probably file is locked by another process. FileName = '%s'.",
    "Archive is open. You should close it beore performing this operation.",
    "Unable to create directory",
    "Cannot find Zip64 directory end record",
    "Cannot compress file '%s'. Zip64 mode is not enabled",
    "Cannot open archive file. Opening aborted or invalid file",
    "Write to stream error",
    "Cannot place SFX stub on volume. Volume size limit is too small",
    "Archive is damaged. Open failed",
    "MakeSFX is not allowed for splitted or spanned archives. Set SFXStub before archive "
    "creation instead of MakeSFX",
    "Archive already has SFX stub",
    "Multi-volume archive is not allowed for custom stream",
    "Multi-spanned archive is not allowed for modification. Use BeginUpdate/EndUpdate methods "
    "to add files several times",
    "Deflate64 compression method is not supported",
    "MakeSFX error",
    "Hashed list of file names is invalid",
    "Cannot delete folder \"%s\"",
};

struct CodePair {
    int32_t native;
    int32_t message;
};

// Native code -> message index, in ascending native order. Several raise sites share a
// message; the native code alone tells them apart.
constexpr std::array<CodePair, 61> kCodes = {{
    {0, 0},   {1, 1},   {2, 1},   {3, 1},   {4, 1},   {5, 2},   {6, 3},   {7, 1},   {8, 4},
    {9, 5},   {10, 5},  {11, 6},  {12, 6},  {13, 7},  {14, 7},  {15, 6},  {16, 1},  {17, 8},
    {18, 6},  {19, 9},  {20, 10}, {21, 1},  {22, 11}, {23, 9},  {24, 1},  {25, 11}, {26, 13},
    {27, 14}, {28, 15}, {29, 5},  {30, 6},  {31, 6},  {32, 16}, {33, 12}, {34, 17}, {35, 18},
    {36, 19}, {37, 20}, {38, 6},  {39, 21}, {40, 22}, {41, 23}, {42, 6},  {43, 23}, {44, 24},
    {45, 24}, {46, 25}, {47, 26}, {48, 27}, {49, 28}, {50, 29}, {51, 30}, {52, 31}, {53, 6},
    {54, 6},  {55, 32}, {56, 33}, {57, 27}, {58, 34}, {59, 34}, {60, 35},
}};

// Text of one argument: strings as they are, integers in decimal, whichever placeholder
// asked for it. A mismatch therefore still shows the value instead of failing.
std::string ArgText(const TZAFmtArg& arg) {
    if (const auto* s = std::get_if<std::string>(&arg)) return *s;
    return std::to_string(std::get<int64_t>(arg));
}

// Fills "%s" and "%d" in `text` from `args`, in order; "%%" gives one "%". A placeholder
// without an argument left stays as it is, and any other "%" sequence is copied unchanged.
// Argument texts are inserted verbatim, never scanned for placeholders themselves.
std::string Format(std::string_view text, std::initializer_list<TZAFmtArg> args) {
    std::string out;
    out.reserve(text.size());
    auto next = args.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char spec = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c != '%' || (spec != 's' && spec != 'd' && spec != '%')) {
            out += c;
            continue;
        }
        ++i;
        if (spec == '%') {
            out += '%';
        } else if (next != args.end()) {
            out += ArgText(*next++);
        } else {
            out += '%';
            out += spec;
        }
    }
    return out;
}

// Builds the full message: optional "name: " prefix, the text and the five-digit code, the
// code right-aligned in five places with the padding blanks turned into zeros.
std::string Compose(std::string_view componentName, const std::string& text, int32_t native) {
    const std::string digits = platform::ZeroPadded(native, 5);
    std::string message;
    if (!componentName.empty()) {
        message.append(componentName).append(": ");
    }
    return message.append(text).append(" - Native error: ").append(digits);
}

}  // namespace

int32_t ErrorCodeOf(int32_t nativeError) {
    for (const CodePair& pair : kCodes) {
        if (pair.native == nativeError) return pair.message;
    }
    return 0;
}

std::string_view MessageText(int32_t errorCode) {
    if (errorCode < 0 || errorCode >= static_cast<int32_t>(kMessages.size())) return {};
    return kMessages[static_cast<size_t>(errorCode)];
}

EZAException::EZAException(std::string message, int32_t errorCode, int32_t nativeError)
    : platform::Exception(std::move(message)), ErrorCode(errorCode), NativeError(nativeError) {}

EZAException EZAException::Create(int32_t nativeError, std::string_view componentName) {
    const int32_t errorCode = ErrorCodeOf(nativeError);
    const std::string text(MessageText(errorCode));
    return EZAException(Compose(componentName, text, nativeError), errorCode, nativeError);
}

EZAException EZAException::CreateFmt(int32_t nativeError, std::initializer_list<TZAFmtArg> args,
                                     std::string_view componentName) {
    const int32_t errorCode = ErrorCodeOf(nativeError);
    const std::string text = Format(MessageText(errorCode), args);
    return EZAException(Compose(componentName, text, nativeError), errorCode, nativeError);
}

EZAException EZAException::CreateWithReason(int32_t nativeError,
                                            std::initializer_list<TZAFmtArg> args,
                                            std::string_view reason,
                                            std::string_view componentName) {
    const int32_t errorCode = ErrorCodeOf(nativeError);
    std::string text = Format(MessageText(errorCode), args);
    // A full disk is what the user can act on, so it comes first; the engine's words follow.
    if (platform::IsDiskFullText(reason))
        text = std::string(reason) + ": " + text;
    else if (!reason.empty())
        text.append(": ").append(reason);
    return EZAException(Compose(componentName, text, nativeError), errorCode, nativeError);
}

}  // namespace parcelo
