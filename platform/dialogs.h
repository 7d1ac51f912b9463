// The standard questions the archive component asks when its caller gave no event handler.
//
// Windows shows real dialogs: a message box with a question icon and the buttons Yes, No,
// No to All, Yes to All; an input box whose edit field masks what is typed; a message box with
// Abort, Retry and Ignore.
//
// POSIX has no dialogs: every question is answered at once, without asking, with the safe
// answer: overwrite -> No, password -> none (the file is skipped), failure -> Abort.
#pragma once

#include <string>

namespace parcelo::platform {

enum class TOverwriteAnswer { Yes, No, NoToAll, YesToAll, Closed };
enum class TFailureAnswer { Abort, Retry, Ignore };

// Asks whether to overwrite a file; `text` is the whole question.
TOverwriteAnswer AskOverwrite(const std::string& text);
// Asks for a password: a box with `caption`, the label `prompt` and a masked edit field that
// starts with `password`. True when the user confirmed; `password` then holds what was typed.
bool AskPassword(const std::string& caption, const std::string& prompt, std::string& password);
// Asks what to do about a failure described by `text`. Closing the box counts as Abort.
TFailureAnswer AskFailureAction(const std::string& text);

}  // namespace parcelo::platform
