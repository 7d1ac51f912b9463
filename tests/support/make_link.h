// Links made by tests: a symbolic link (or, on Windows, a junction for a folder where symbolic
// links are not allowed) at `link` naming `target`.
#pragma once

#include <string>

namespace parcelo::testing {

// Makes the link; empty on success, otherwise what the system refused and how, for the
// test's skip message. A call that reports success but leaves no link counts as refused.
std::string MakeLink(const std::string& target, const std::string& link, bool folder);

}  // namespace parcelo::testing
