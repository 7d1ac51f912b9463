#include "archive/select/file_mask.h"

#include <string>

#include "platform/ansi_chars.h"

namespace parcelo {
namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

EMaskException InvalidMask(std::string_view mask, size_t position) {
    return EMaskException("'" + std::string(mask) + "' is an invalid mask at (" +
                          std::to_string(position) + ")");
}

// Parses `mask` into `out` (when not null) and returns the number of states: the counting
// pass runs with `out` null, the filling pass with an array of exactly that size. Raises
// EMaskException when more than kMaxMaskSkips states follow a star.
size_t Compile(std::string_view mask, TMask::TState* out) {
    size_t count = 0;
    bool skip = false;
    int skips = 0;
    // Appends `state` for the mask character at `index` (0-based; the end is mask.size()).
    auto emit = [&](TMask::TState state, size_t index) {
        if (skip && ++skips > kMaxMaskSkips) throw InvalidMask(mask, index + 1);
        state.SkipTo = skip;
        skip = false;
        if (out) out[count] = state;
        ++count;
    };
    size_t i = 0;
    while (i < mask.size()) {
        if (mask[i] == '*') {
            skip = true;
            ++i;
            continue;
        }
        if (mask[i] == '?') {
            // After a star the "?" adds nothing the star does not already take.
            if (!skip) {
                TMask::TState any;
                any.Kind = TMask::TKind::AnyChar;
                emit(any, i);
            }
            ++i;
            continue;
        }
        const size_t length = platform::AnsiCharLength(mask.substr(i));
        TMask::TState literal;
        literal.Kind = TMask::TKind::Literal;
        literal.Length = static_cast<uint8_t>(length);
        for (size_t k = 0; k < length; ++k) literal.Bytes[k] = mask[i + k];
        if (length == 1) literal.Bytes[0] = AsciiUpper(literal.Bytes[0]);
        emit(literal, i);
        i += length;
    }
    emit(TMask::TState{}, mask.size());  // the end of the name
    return count;
}

size_t CharLength(std::string_view name, size_t pos) {
    return platform::AnsiCharLength(name.substr(pos));
}

}  // namespace

TMask::TMask(std::string_view mask) {
    if (mask.empty()) return;
    count_ = Compile(mask, nullptr);
    states_ = std::make_unique<TState[]>(count_);
    Compile(mask, states_.get());
}

TMask::~TMask() = default;

// Whether `state` accepts the character of `name` at `pos` (End: whether `pos` is the end).
bool TMask::StateMatchesAt(const TState& state, std::string_view name, size_t pos) const {
    if (state.Kind == TKind::End) return pos == name.size();
    if (pos >= name.size()) return false;
    const size_t length = CharLength(name, pos);
    switch (state.Kind) {
        case TKind::AnyChar:
            return true;
        case TKind::CharSet: {
            if (length != 1) return state.Negate;
            const auto b = static_cast<unsigned char>(name[pos]);
            const bool in = (state.Set[b / 8] >> (b % 8)) & 1;
            return in != state.Negate;
        }
        case TKind::Literal:
            if (length != state.Length) return false;
            if (length == 1) return AsciiUpper(name[pos]) == state.Bytes[0];
            return name.compare(pos, length, std::string_view(state.Bytes, length)) == 0;
        default:
            return false;
    }
}

// Backtracking over the stars. Only the newest star is ever retried: whatever an earlier star
// could take differently, the newest star can absorb, because the text before it was matched
// as early as possible. So one resume point does the work of a stack of one entry per star,
// and the time stays bounded by name length times state count instead of growing
// exponentially with the stars.
bool TMask::Matches(std::string_view name) const {
    if (count_ == 0) return false;
    bool canResume = false;
    size_t resumePos = 0, resumeState = 0;
    size_t pos = 0, s = 0;
    for (;;) {
        bool failed = false;
        for (; s < count_; ++s) {
            const TState& state = states_[s];
            if (state.SkipTo) {
                while (pos < name.size() && !StateMatchesAt(state, name, pos))
                    pos += CharLength(name, pos);
                if (pos < name.size()) {
                    canResume = true;
                    resumePos = pos + CharLength(name, pos);
                    resumeState = s;
                }
            }
            if (!StateMatchesAt(state, name, pos)) {
                failed = true;
                break;
            }
            if (state.Kind != TKind::End) pos += CharLength(name, pos);
        }
        if (!failed) return true;
        if (!canResume) return false;
        canResume = false;
        pos = resumePos;
        s = resumeState;
    }
}

bool MatchWildcardMask(std::string_view name, std::string_view mask) {
    return TMask(mask).Matches(name);
}

}  // namespace parcelo
