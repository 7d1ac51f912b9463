// Plain text replacement used to derive file names and captions.
#pragma once

#include <string>
#include <string_view>

namespace parcelo::builder {

// Returns `source` with every occurrence of `pattern` replaced by `replacement`.
// Scans left to right, compares bytes case-sensitively, takes non-overlapping
// occurrences and never searches the inserted replacement again. An empty
// replacement removes the occurrences; an empty pattern matches nothing.
std::string ReplaceAll(std::string_view source, std::string_view pattern,
                       std::string_view replacement);

}  // namespace parcelo::builder
