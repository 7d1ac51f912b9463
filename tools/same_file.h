// Whether two names given on the command line are one file: an output that is also an input
// would be destroyed while it is read.
#pragma once

#include <string>

namespace parcelo::cli {

// True when `a` and `b` name the same file: the same identity (links and other names
// included) when both exist, otherwise the same full path (ignoring letter case on Windows).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace parcelo::cli
