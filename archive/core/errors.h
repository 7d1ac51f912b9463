// The engine's one exception: EZAException, with the message table and the code table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "platform/exception.h"

namespace parcelo {

// One value for a message placeholder: "%s" takes a string, "%d" a 64-bit integer.
using TZAFmtArg = std::variant<std::string, int64_t>;

class EZAException : public platform::Exception {
  public:
    // Builds the exception for native code `nativeError` (a message without placeholders).
    // `componentName` empty means "no component": the message then has no name prefix.
    static EZAException Create(int32_t nativeError, std::string_view componentName = {});
    // The same for a message with placeholders, filled in order from `args`.
    static EZAException CreateFmt(int32_t nativeError, std::initializer_list<TZAFmtArg> args,
                                  std::string_view componentName = {});
    // The same with the system's reason for a failed write after the text, so a full disk
    // does not read as a damaged archive; a full disk (platform::IsDiskFullText) is said
    // before the text instead ("No space left on device: Invalid compressed size, ..."), as
    // it is what the user can act on. Without a reason, the message is CreateFmt's.
    static EZAException CreateWithReason(int32_t nativeError, std::initializer_list<TZAFmtArg> args,
                                         std::string_view reason,
                                         std::string_view componentName = {});

    int32_t ErrorCode;    // index into the message table (0..35)
    int32_t NativeError;  // the raise site's own number (0..60)

  private:
    EZAException(std::string message, int32_t errorCode, int32_t nativeError);
};

// Message index for a native code (0 when the code is not in the code table).
int32_t ErrorCodeOf(int32_t nativeError);
// Message text at a message index; empty outside 0..35.
std::string_view MessageText(int32_t errorCode);

}  // namespace parcelo
