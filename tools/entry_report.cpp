#include "tools/entry_report.h"

#include <cstdio>

#include "tools/terminal.h"

namespace parcelo::cli {

TEntryReport::TEntryReport(TZABaseArchiver& archiver, bool printOk)
    : archiver_(archiver), printOk_(printOk), progress_(StandardErrorIsTerminal()) {
    // Every attempt at an entry begins with this question; the pass never retries here, as
    // failures are answered with Ignore.
    archiver.OnConfirmProcessFile = [this](TZABaseArchiver&, const std::string&,
                                           TZAProcessOperation, bool&) { NextEntry(); };
    archiver.OnFileProgress = [this](TZABaseArchiver&, const std::string&, double,
                                     TZAProcessOperation, TZAProgressPhase phase, bool&) {
        if (phase == ppEnd && printOk_) PrintLine("OK\t" + name_);
    };
    archiver.OnOverallProgress = [this](TZABaseArchiver&, double percent, TZAProcessOperation,
                                        TZAProgressPhase phase, bool&) {
        percent_ = percent;
        if (phase == ppEnd) {
            progress_.Clear();
        } else if (phase == ppProcess) {
            progress_.Show(percent_, name_);
        }
    };
    archiver.OnProcessFileFailure = [this](TZABaseArchiver&, const std::string&,
                                           TZAProcessOperation, int32_t, int32_t,
                                           const std::string& message, TZAAction& action) {
        failed_ = true;
        PrintLine("FAILED\t" + name_ + "\t" + message);
        action = fxaIgnore;
    };
}

void TEntryReport::NextEntry() {
    const TZADirArray& entries = archiver_.Directory();
    do {
        ++index_;
    } while (index_ < entries.EntryCount() && !entries.EntryRef(index_).Selected);
    name_ = index_ < entries.EntryCount() ? entries.EntryRef(index_).StoredName : std::string();
    progress_.Show(percent_, name_);
}

void TEntryReport::PrintLine(const std::string& line) {
    progress_.Clear();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace parcelo::cli
