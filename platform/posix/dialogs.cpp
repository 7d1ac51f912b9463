// POSIX has no standard dialogs: each question gets the safe answer without asking.
#include "platform/dialogs.h"

namespace parcelo::platform {

TOverwriteAnswer AskOverwrite(const std::string&) { return TOverwriteAnswer::No; }

bool AskPassword(const std::string&, const std::string&, std::string&) { return false; }

TFailureAnswer AskFailureAction(const std::string&) { return TFailureAnswer::Abort; }

}  // namespace parcelo::platform
