// Masks of the adding side, matched against the names of files found on disk: TMask and the
// one-shot MatchWildcardMask. (The entry side, matching stored names, is entry_mask.h.)
//
// Mask language, read left to right:
//   "*"  any run of characters (several stars in a row act as one);
//   "?"  exactly one character, except right after a star (directly or after other "?"),
//        where it is dropped: "a*?" means "a*";
//   any other character, "[" and "]" included, stands for itself; there are no character
//        sets and no escape character.
// Letters a-z compare without regard to case; every other character compares exactly.
// A character of more than one byte (a double-byte code page on Windows, UTF-8 on POSIX) is
// one unit for "?" and is compared byte for byte.
//
// Matching allocates nothing: the states are counted by a first pass over the text and stored
// in an array of exactly that size, and backtracking uses a fixed stack with one entry per
// star. That stack is why a mask may hold at most kMaxMaskSkips stars.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/exception.h"

namespace parcelo {

// The backtracking stack's size: the most states that may follow a star.
inline constexpr int kMaxMaskSkips = 30;

// Raised for a mask the matcher cannot take: "'<mask>' is an invalid mask at (<position>)",
// the position (from 1) being the mask character at which the star limit was passed; the end
// of the mask counts as the character after its last one.
class EMaskException : public platform::Exception {
  public:
    using platform::Exception::Exception;
};

class TMask {
  public:
    // Compiles `mask`. Raises EMaskException when more than kMaxMaskSkips states follow a
    // star. An empty mask is valid and matches nothing.
    explicit TMask(std::string_view mask);
    ~TMask();
    TMask(const TMask&) = delete;
    TMask& operator=(const TMask&) = delete;

    // True when the whole of `name` matches the mask.
    bool Matches(std::string_view name) const;

    // Kinds of state. CharSet is never produced from mask text; the matcher handles it so
    // that a compiled mask may carry one.
    enum class TKind : uint8_t { Literal, AnyChar, CharSet, End };
    struct TState {
        bool SkipTo = false;  // a star stood before this state
        TKind Kind = TKind::End;
        uint8_t Length = 0;  // Literal: bytes in Bytes (1 to 4); a 1-byte a-z is upper-cased
        char Bytes[4] = {};
        bool Negate = false;   // CharSet: the set lists the bytes that do not match
        uint8_t Set[32] = {};  // CharSet: bit b of byte b/8 for byte value b
    };

  private:
    bool StateMatchesAt(const TState& state, std::string_view name, size_t pos) const;

    size_t count_ = 0;  // states in states_; 0 for the empty mask
    std::unique_ptr<TState[]> states_;
};

// Compiles `mask` and tests `name` against it (raises as TMask does). An empty mask matches
// nothing.
bool MatchWildcardMask(std::string_view name, std::string_view mask);

}  // namespace parcelo
