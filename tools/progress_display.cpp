#include "tools/progress_display.h"

#include <cstdio>

namespace parcelo::cli {
namespace {

// Keeps the line within an 80-column terminal: "[100%] " plus at most this many bytes.
constexpr size_t kNameWidth = 70;

}  // namespace

TProgressDisplay::TProgressDisplay(bool enabled) : enabled_(enabled) {}

TProgressDisplay::~TProgressDisplay() { Clear(); }

void TProgressDisplay::Show(double percent, const std::string& name) {
    if (!enabled_) return;
    const int whole = percent < 0 ? 0 : percent > 100 ? 100 : static_cast<int>(percent);
    if (drawn_ && whole == percent_ && name == name_) return;
    percent_ = whole;
    name_ = name;
    // The tail of a long name tells more than its head.
    const std::string shown =
        name.size() > kNameWidth ? "..." + name.substr(name.size() - kNameWidth + 3) : name;
    // Blanks over the rest of a longer previous line: no terminal escapes, which older
    // Windows consoles print as text.
    char head[16];
    std::snprintf(head, sizeof head, "[%3d%%] ", whole);
    const std::string line = head + shown;
    const size_t pad = line.size() < width_ ? width_ - line.size() : 0;
    std::fprintf(stderr, "\r%s%*s", line.c_str(), static_cast<int>(pad), "");
    std::fflush(stderr);
    width_ = line.size();
    drawn_ = true;
}

void TProgressDisplay::Clear() {
    if (!enabled_ || !drawn_) return;
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(width_), "");
    width_ = 0;
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace parcelo::cli
