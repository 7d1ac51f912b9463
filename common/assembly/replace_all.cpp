/*
 * For each match, appends the text before it and then the replacement, and resumes searching just
 * past the match; the tail after the last match is appended once.
 */
#include "common/assembly/replace_all.h"

namespace parcelo::builder {

std::string ReplaceAll(std::string_view source, std::string_view pattern,
                       std::string_view replacement) {
    // An empty pattern would be found at `from` again and again, so the loop would never end.
    if (pattern.empty()) return std::string(source);
    std::string result;
    result.reserve(source.size());
    std::size_t from = 0;
    for (std::size_t at; (at = source.find(pattern, from)) != std::string_view::npos;
         from = at + pattern.size()) {
        result.append(source, from, at - from);
        result.append(replacement);
    }
    result.append(source, from, std::string_view::npos);
    return result;
}

}  // namespace parcelo::builder
