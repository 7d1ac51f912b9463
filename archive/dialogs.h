// The standard questions the component asks when no event handler answers (the overwrite
// question, the password box, the failure question). Each component holds its own table, so
// a caller or a test may replace any of them.
//
// The defaults are the platform's: on Windows real dialogs; on POSIX, where there are none,
// answers given without asking: overwrite -> No, password -> skip the file, failure -> Abort.
#pragma once

#include <functional>
#include <string>

#include "platform/dialogs.h"

namespace parcelo {

struct TZADialogs {
    // The whole question text; the answer as the box's buttons give it.
    std::function<platform::TOverwriteAnswer(const std::string& text)> ConfirmOverwrite =
        platform::AskOverwrite;
    // True when confirmed; `password` then holds what was typed (it is what the box shows first).
    std::function<bool(const std::string& caption, const std::string& prompt,
                       std::string& password)>
        InputPassword = platform::AskPassword;
    // Abort, Retry or Ignore for a failure described by `text`.
    std::function<platform::TFailureAnswer(const std::string& text)> ConfirmFailure =
        platform::AskFailureAction;
};

}  // namespace parcelo
