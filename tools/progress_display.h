// The progress line on standard error: the overall percentage and the entry being worked on,
// redrawn in place. Drawn only when standard error is a terminal, so pipes and logs never
// receive it.
#pragma once

#include <string>

namespace parcelo::cli {

class TProgressDisplay {
  public:
    // `enabled` false makes every call a no-op.
    explicit TProgressDisplay(bool enabled);
    ~TProgressDisplay();

    // Shows `percent` (0..100) of the pass and the entry `name`. Redraws only when the whole
    // percentage or the name changed, so a large entry costs few writes.
    void Show(double percent, const std::string& name);
    // Removes the line, so that a report line can be printed on a clean line.
    void Clear();

  private:
    bool enabled_;
    bool drawn_ = false;
    int percent_ = -1;
    std::string name_;
    size_t width_ = 0;  // bytes of the line on screen
};

}  // namespace parcelo::cli
