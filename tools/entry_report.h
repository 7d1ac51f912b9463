// Follows one pass over the selected entries (test or extract) through the component's
// events: one report line per entry on standard output, the progress line on standard
// error, and Ignore as the answer to every failure so that the other entries go on.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archiver.h"
#include "tools/progress_display.h"

namespace parcelo::cli {

class TEntryReport {
  public:
    // Installs the handlers on `archiver`, which must outlive this object and must not be
    // given other handlers for these events. `printOk`: a good entry prints "OK<tab>name";
    // a failing one always prints "FAILED<tab>name<tab>message".
    TEntryReport(TZABaseArchiver& archiver, bool printOk);

    // Some entry failed during the pass.
    bool AnyFailed() const { return failed_; }

  private:
    void NextEntry();
    void PrintLine(const std::string& line);
    // What the current entry uses that the engine does not read ("encrypted entries are not
    // supported: ", "compression method 12 (bzip2) is not supported: "); empty otherwise.
    std::string Unsupported() const;

    TZABaseArchiver& archiver_;
    bool printOk_;
    TProgressDisplay progress_;
    // The entry being worked on. The events name it with "\" for "/", which cannot be told
    // apart from a "\" inside a stored name, so the report follows the directory instead:
    // the pass visits the selected entries in directory order.
    int32_t index_ = -1;
    std::string name_;
    double percent_ = 0;  // of the whole pass, as the last overall progress event said
    bool failed_ = false;
};

}  // namespace parcelo::cli
